/*
 * Loads the program's texts in one language into sections of numbered lines. Carga_Secciones first
 * tries the binary cache; when that is refused it parses the DEF, where TFicheroIdioma hands out
 * lines and the sections consume them in the order of secciones_, so the file must follow that
 * order. Macros and then variants are applied to the parsed texts, and the result is written as
 * the next cache. Parsing errors are thrown as texts and end in Carga_Secciones, which shows them
 * and returns false. Their language depends on codigo_carga, set while the language list is read.
 */
#include "Fichero_idioma.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "Errores_qor.h"
#include "Plat_datafile.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_text.h"
#include "Registra.h"

namespace {

constexpr int Max_Caracteres_Linea = 1999;
// Lee_Valores accepts up to 33 values for an entry and throws at the 34th. This also ends the
// reading when the file stops before FINIDIOMA, since Lee_Linea then keeps giving empty lines.
constexpr int Max_Valores = 33;
constexpr int32_t Marca_FST = 249;
constexpr const char* Fin_FST = "3.141592";
constexpr int Max_Longitud_FST = 32767;

std::atomic<bool> aviso_mostrado{false};

// What the reader says about a file it cannot read. The file cannot say it
// in its own language, so these are built in, in English and in Spanish.
enum Error_Lectura {
  // The values index kErrores_Def, so a new one needs its row at the same position, with the
  // English text first and the Spanish second.
  kCabecera, kClave_Numero, kNumero_Vacio, kClave_Igual, kTitulo, kSin_Comillas, kSin_Fin, kNo_Permite,
  kIdiomas, kVectores
};
constexpr const char* kErrores_Def[][2] = {
    {"Error in IDIOMA, line '%s' should be %s", "Error, en IDIOMA, línea '%s' Debería ser %s"},
    {"Error in IDIOMA, line '%s' should be 'numero='", "Error, en IDIOMA, línea '%s' Debería ser 'numero='"},
    {"Error in IDIOMA.DEF, numero= EMPTY! ", "Error en IDIOMA.DEF, numero= VACIO! "},
    {"Error in IDIOMA, line '' should not have an = ", "Error, en IDIOMA, línea '' NO debería tener un = "},
    {"Error in IDIOMA, line '%s' should have the title %s", "Error, en IDIOMA, línea '%s' debería tener un título de %s"},
    {"Error in IDIOMA.DEF: Line %d '%s' should be in quotes. Is FINIDIOMA missing?",
     "Error en IDIOMA.DEF: Línea %d '%s' debería tenercomillas. ¿Falta el FINIDIOMA?"},
    {"Error in IDIOMA: no FINIDIOMA", "Error en IDIOMA: No hay FINIDIOMA"},
    {"Error in IDIOMA: lines beyond the built-in ones are not allowed ", "Error, primer = false !!!!!!! "},
    {"Error in IDIOMA.DEF, first section, Idiomas: | is missing",
     "Error en IDIOMA.DEF, seccion inicial de Idiomas, falta |"},
    {"Error in IDIOMA.DEF (%d)", "Error en IDIOMA.DEF (%d)"},
};

// The code of the language being loaded on this thread, once the language
// list has named it: the reader's errors are said in Spanish for "spa", in
// English otherwise.
thread_local std::string codigo_carga = "eng";

const char* Error_Def(Error_Lectura e) { return kErrores_Def[e][codigo_carga == "spa" ? 1 : 0]; }

void Anota(const char* texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto, true);
}

bool Es_Entrecomillado(const DString& linea) {
  std::string_view v = linea.Vista();
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

TIdiomaLinea* Nueva_Linea(TIdiomaSeccion& seccion, const char* texto) {
  return Comprueba_Memoria(new (std::nothrow) TIdiomaLinea(texto, seccion));
}

// The DEF's last-write time and date as DOS packs them, in local time, and its size.
struct Sello_DEF {
  uint32_t hora = 0, fecha = 0, tamano = 0;
};

bool Lee_Sello(const std::string& ruta, Sello_DEF& sello) {
  struct stat st {};
  if (ruta.empty() || ::stat(ruta.c_str(), &st) != 0) return false;
  std::tm t{};
  const std::time_t mt = st.st_mtime;
  if (!::localtime_r(&mt, &t)) return false;
  // Hours start at bit 11, minutes at bit 5, and seconds are halved to fit five bits: 13:45:30
  // gives 26624 + 1440 + 15 = 28079. Times are thus told apart in steps of two seconds.
  sello.hora = uint16_t(t.tm_hour * 2048 + t.tm_min * 32 + t.tm_sec / 2);
  sello.fecha = uint16_t((t.tm_year + 1900 - 1980) * 512 + (t.tm_mon + 1) * 32 + t.tm_mday);
  sello.tamano = uint32_t(st.st_size);
  return true;
}

void Pon_32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
}
void Pon_16(std::string& b, int v) {
  b.push_back(char(v & 0xFF));
  b.push_back(char((v >> 8) & 0xFF));
}
// Stores the length without the NUL, the bytes and a NUL, so an empty text takes three bytes. The
// length must fit a signed 16-bit field; Graba_Rapido checks it before calling.
void Pon_Texto(std::string& b, std::string_view t) {
  Pon_16(b, int(t.size()));
  b.append(t);
  b.push_back('\0');
}

// Reads the cache's little-endian fields, refusing anything that runs past the end.
class Lector_FST {
 public:
  explicit Lector_FST(std::string_view d) : d_(d) {}
  bool Lee_32(uint32_t& v) {
    if (d_.size() - p_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(d_[p_ + i])) << (8 * i);
    p_ += 4;
    return true;
  }
  bool Lee_16(int& v) {
    if (d_.size() - p_ < 2) return false;
    v = int16_t(uint16_t(uint8_t(d_[p_]) | (uint8_t(d_[p_ + 1]) << 8)));
    p_ += 2;
    return true;
  }
  // A length, the characters and their NUL; no NUL inside.
  bool Lee_Texto(std::string_view& t) {
    int n;
    // The comparison is >= because the NUL needs a byte too: a length of 5 with 5 bytes left is
    // refused, with 6 it passes. Lengths with the top bit set come out of Lee_16 negative and are
    // refused as well.
    if (!Lee_16(n) || n < 0 || size_t(n) >= d_.size() - p_) return false;
    t = d_.substr(p_, size_t(n));
    if (d_[p_ + size_t(n)] != '\0' || t.find('\0') != std::string_view::npos) return false;
    p_ += size_t(n) + 1;
    return true;
  }
  size_t Quedan() const { return d_.size() - p_; }

 private:
  std::string_view d_;
  size_t p_ = 0;
};

// The path of IDIOMA.FST to write: an existing one whatever its case, else a new one.
std::string Ruta_FST_Nueva() {
  std::string r = plat::Find_Program_File(fichero_idioma::Nombre_FST);
  if (r.empty()) r = plat::Program_Folder() + "/" + fichero_idioma::Nombre_FST;
  return r;
}

// The whole file as bytes (NULs included).
bool Lee_Bytes_Fichero(const char* ruta, std::string& datos) {
  TFicheroQOR f;
  if (!f.Abre(ruta, MODO_LEER | MODO_BINARIO)) return false;
  const int64_t n = f.Tamano64();
  if (n < 0 || n > (int64_t(1) << 30)) return false;
  datos.assign(size_t(n), '\0');
  return n == 0 || f.Lee_Bytes(datos.data(), n);
}

void Muestra_Error(const char* texto, const char* titulo) {
  plat::Message_Box(texto, titulo, plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace

namespace fichero_idioma {
bool Aviso_Mostrado() { return aviso_mostrado.load(); }
void Reinicia_Aviso() { aviso_mostrado.store(false); }
}  // namespace fichero_idioma

// ---------------------------------------------------------------------------
// Lines and sections

TIdiomaLinea::TIdiomaLinea(const char* texto, TIdiomaSeccion& seccion) {
  // A given text serves as the default text and as the title that the DEF entry must carry. With
  // null both stay empty, and Lee takes the title from the file the first time.
  if (texto) {
    Texto = texto;
    Titulo = texto;
  }
  seccion.Lineas.Inserta(this);
}

// Reads one entry: an optional title line, then the values up to FINIDIOMA. A first line that
// opens with a quote is already a value, so it goes back to the reader for Lee_Valores. Otherwise
// the part before '=' is the title: "Abrir=nota" gives "Abrir", and what follows is ignored.
void TIdiomaLinea::Lee(TFicheroIdioma& fichero, int idioma) {
  DString linea;
  fichero.Lee_Linea(linea);
  if (linea.Caracter(0) == '"') {
    fichero.Devuelve_Linea(linea);
  } else {
    const int igual = linea.Busca_Caracter('=');
    if (igual == 0) Lanza_Error_Texto(DString(Error_Def(kClave_Igual)));
    DString titulo = igual < 0 ? linea : linea.Subcadena_Longitud(0, igual);
    // An empty title is filled from the file; a known one must match, so a titled entry out of
    // place stops the load instead of shifting the texts of later lines.
    if (Titulo.Es_Vacia()) {
      Titulo = titulo;
    } else if (Titulo != titulo) {
      Lanza_Error_Texto(Formatea_Idioma(Error_Def(kTitulo), titulo, Titulo));
    }
  }
  fichero.Lee_Valores(Texto, idioma);
  // A backslash stands for a line break.
  for (int i = Texto.Busca_Caracter_MBCS(0, '\\'); i >= 0; i = Texto.Busca_Caracter_MBCS(i + 1, '\\'))
    Texto.Elem(i) = '\r';
}

TIdiomaSeccion::TIdiomaSeccion(const char* nombre, char letra)
    : Lineas(10, 10, true), nombre_(nombre ? nombre : ""), letra_(letra) {}

const char* TIdiomaSeccion::Texto(int n) const {
  if (Lineas.Existe(n)) return Lineas.Elem_Const(n).Texto.Texto();
  Avisa_Linea_Inexistente(n);
  return Texto_Linea_Inexistente;
}

void TIdiomaSeccion::Pon_Texto(int n, const char* texto) {
  if (Lineas.Existe(n))
    Lineas.Elem(n).Texto = texto ? texto : "";
  else
    Avisa_Linea_Inexistente(n);
}

void TIdiomaSeccion::Avisa_Linea_Inexistente(int n) const {
  DString registro("Error in Idioma.DEF: section [");
  registro.Anade_Texto(nombre_).Anade_Texto("] has no line ").Anade_Entero(n);
  Anota(registro.Texto());
  if (aviso_mostrado.exchange(true)) return;
  DString aviso("Error in IDIOMA.DEF. ");
  aviso.Anade_Caracter(letra_).Anade_Entero(n);
  plat::Message_Box(aviso.Texto(), "Idioma", plat::MB_OK);
}

void TIdiomaSeccion::Lee_Cabecera(TFicheroIdioma& fichero) {
  DString linea;
  fichero.Lee_Linea(linea);
  DString cabecera("[");
  cabecera.Anade_Texto(nombre_).Anade_Caracter(']');
  if (linea.Compara_N(cabecera.Texto(), cabecera.Longitud()) != 0) {
    Lanza_Error_Texto(Formatea_Idioma(Error_Def(kCabecera), linea, cabecera));
  }
}

// Reads the header, the "numero=" line and one entry per line of the section. The count can add
// lines but not remove them: with 17 lines present, numero=15 still reads 17 entries, while
// numero=20 first makes three more, which needs permite.
void TIdiomaSeccion::Lee(TFicheroIdioma& fichero, int idioma, bool permite) {
  Lee_Cabecera(fichero);
  DString linea;
  fichero.Lee_Linea_Campo(linea);
  std::vector<DString> campos;
  linea.Trocea_Limpio("=", campos, 2);
  if (campos.empty() || campos[0] != "numero") {
    Lanza_Error_Texto(Formatea_Idioma(Error_Def(kClave_Numero), linea));
  }
  if (campos.size() < 2) Lanza_Error_Texto(DString(Error_Def(kNumero_Vacio)));
  const long n = campos[1].Entero();
  // Every entry ends with "FINIDIOMA": a count the rest of the file cannot hold
  // is refused before any line is made for it.
  if (n - Num_Lineas() > long(fichero.Quedan() / 9) + 1) Lanza_Error(Error_Def(kSin_Fin));
  while (Num_Lineas() < n) {
    if (!permite) Lanza_Error(Error_Def(kNo_Permite));
    Nueva_Linea(*this, nullptr);
  }
  for (int j = 0; j < Num_Lineas(); ++j)
    if (Lineas.Existe(j)) Lineas.Elem(j).Lee(fichero, idioma);
}

// Rebuilds the language list from lines such as "Español|spa", which carry no count and run up to
// FINIDIOMA or the end of the file. The line whose position equals idioma supplies Codigo and the
// language of the following reader errors; if the number is not in the list, both stay "eng".
void TIdiomaIdiomas::Lee(TFicheroIdioma& fichero, int idioma, bool permite) {
  Codigo = "eng";
  codigo_carga = "eng";
  Lee_Cabecera(fichero);
  Lineas.Vacia();
  DString linea;
  std::vector<DString> campos;
  for (;;) {
    fichero.Lee_Linea(linea);
    if (linea == "FINIDIOMA") break;
    if (linea.Es_Vacia() && fichero.Al_Final()) break;
    linea.Quita_Comillas();
    linea.Trocea_Limpio("|", campos, 2);
    if (campos.size() != 2) Lanza_Error(Error_Def(kIdiomas));
    Nueva_Linea(*this, campos[0].Texto());
    if (Num_Lineas() - 1 == idioma) {
      Codigo = campos[1];
      codigo_carga = campos[1].Texto();
    }
  }
}

TIdiomaWindows::TIdiomaWindows() : TIdiomaSeccion("Windows", 'B') {
  // The position in these arrays fixes each line's number, from Aceptar at 0 to Selecciona at 16,
  // and the entries of the DEF are read in that order. The texts also become the titles checked by
  // TIdiomaLinea::Lee. The assertion checks the sizes alone, so both arrays must be changed in
  // step.
  TIdiomaLinea** lineas[] = {&Aceptar, &Cancelar,  &Nuevo, &Modificar, &Cerrar,   &Copiar,
                             &Eliminar, &Si,       &No,    &Siguiente, &Atras,    &Terminar,
                             &Parar,   &Explorar,  &Agregar, &Quitar,  &Selecciona};
  const char* textos[] = {"&Aceptar", "&Cancelar",  "&Nuevo",   "&Modificar", "&Cerrar",   "&Copiar",
                          "&Eliminar", "&Si",       "&No",      "&Siguiente", "&Atras",    "&Terminar",
                          "&Parar",   "&Explorar",  "&Agregar", "&Quitar",    "SelectUnselect"};
  static_assert(std::size(lineas) == 17 && std::size(textos) == 17);
  for (size_t i = 0; i < std::size(lineas); ++i) *lineas[i] = Nueva_Linea(*this, textos[i]);
}

// ---------------------------------------------------------------------------
// Macros

void TMacrosIdiomaDef::Define(const char* nombre, const char* texto) {
  for (TMacroIdiomaDef* m : *this) {
    if (m && m->Nombre == nombre) {
      m->Texto = texto;
      return;
    }
  }
  auto* m = Comprueba_Memoria(new (std::nothrow) TMacroIdiomaDef);
  m->Nombre = nombre;
  m->Texto = texto;
  Inserta(m);
}

// Macros are applied one after another: a name brought in by one macro's text is replaced if its
// own macro comes later in the list, while the name of an earlier one stays as written.
void TMacrosIdiomaDef::Aplica(DString& texto) const {
  // DString::Sustituye searches again from the start after each replacement
  // unless the new text holds the searched one, and stops a rewriting that
  // would grow without end.
  for (const TMacroIdiomaDef* m : *this)
    if (m) texto.Sustituye(m->Nombre.Texto(), m->Texto.Texto());
}

// Resolves alternatives written <digit/text>, with <//text> as the default. "Abrir
// <1/archivo><2/fichero><//otro>" becomes "Abrir fichero" for variant 2 and "Abrir otro" for
// variant 5. tomada covers the whole text, so a default counts only while nothing has been kept
// before it and belongs after the numbered ones.
void Aplica_Variantes_Texto(DString& texto, int variante) {
  if (texto.Busca_Caracter('<') < 0) return;
  std::string t(texto.Vista());
  bool tomada = false;
  size_t desde = 0;
  for (;;) {
    const size_t a = t.find('<', desde);
    if (a == std::string::npos) break;
    if (a + 2 >= t.size() || t[a + 2] != '/') {
      desde = a + 1;
      continue;
    }
    const size_t c = t.find('>', a);
    if (c == std::string::npos) break;
    const char d = t[a + 1];
    const bool queda = (d >= '0' && d <= '9' && d - '0' == variante) || (d == '/' && !tomada);
    std::string contenido = queda && c > a + 3 ? t.substr(a + 3, c - a - 3) : std::string();
    if (queda) tomada = true;
    t.replace(a, c - a + 1, contenido);
    desde = a;
  }
  texto = std::string_view(t);
}

// ---------------------------------------------------------------------------
// The DEF reader

TFicheroIdioma::TFicheroIdioma() {
  Pon_Separadores("");
  Pon_Separador_Salida(0);
}

TFicheroIdioma::~TFicheroIdioma() = default;

// Takes the whole file into memory and closes it, so Lee_Linea works on datos_ alone. The reading
// state is reset first, a returned line included, so nothing from an earlier file is carried over.
// Files over 1 GiB are refused.
bool TFicheroIdioma::Abre_Idioma(const char* nombre) {
  datos_.clear();
  pos_ = 0;
  contador_ = 0;
  hay_devuelta_ = false;
  if (!Abre(nombre, MODO_LEER | MODO_BINARIO)) return false;
  const int64_t n = Tamano64();
  bool ok = n >= 0 && n <= (int64_t(1) << 30);
  if (ok) {
    datos_.assign(size_t(n), '\0');
    ok = n == 0 || Lee_Bytes(datos_.data(), n);
  }
  Cierra();
  if (!ok) {
    datos_.clear();
    return false;
  }
  // An editor's byte-order mark is not part of the first line.
  if (datos_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
  return true;
}

void TFicheroIdioma::Devuelve_Linea(const DString& linea) {
  devuelta_ = linea;
  hay_devuelta_ = true;
}

// Gives the next line with content, without surrounding blanks or comments. Blank lines are
// skipped, so an intended empty value has to be written as VOID; at the end of the file the result
// is empty.
void TFicheroIdioma::Lee_Linea(DString& linea) {
  if (hay_devuelta_) {
    linea = devuelta_;
    hay_devuelta_ = false;
    ++contador_;
    return;
  }
  const size_t n = datos_.size();
  std::string t;
  for (;;) {
    while (pos_ < n && std::strchr("\t\n\r ", datos_[pos_]) && datos_[pos_]) ++pos_;
    // After '@' the next character is taken as it stands: "@;nota" gives ";nota", which would
    // otherwise be a comment. Later characters are not protected, and a ';' cuts the line even
    // between quotes.
    if (pos_ < n && datos_[pos_] == '@') {
      ++pos_;
      if (pos_ < n) t.push_back(datos_[pos_++]);
    }
    while (pos_ < n) {
      const char c = datos_[pos_++];
      if (c == '\0' || c == '\n' || c == '\r') break;
      if (c == ';') {
        while (pos_ < n && datos_[pos_] != '\n' && datos_[pos_] != '\r') ++pos_;
        break;
      }
      if (t.size() < size_t(Max_Caracteres_Linea)) t.push_back(c);
    }
    if (!t.empty() || pos_ >= n) break;
  }
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  if (t == "VOID") t.clear();
  ++contador_;
  // Files saved by older versions are in Windows-1252; each line is decoded alone.
  if (!plat::Is_Valid_UTF8(t)) t = plat::Win1252_To_UTF8(t);
  linea = std::string_view(t);
}

// Takes one line for each language up to FINIDIOMA and keeps the one at position idioma. With
// "Open" and "Abrir", language 1 gives Abrir, and language 3 falls back to the first, Open.
void TFicheroIdioma::Lee_Valores(DString& texto, int idioma) {
  texto.Vacia();
  DString linea, primera;
  for (int cuenta = 0;; ++cuenta) {
    Lee_Linea(linea);
    if (linea == "FINIDIOMA") {
      // The test comes before the quotes are removed: VOID or a missing value is empty and takes
      // the first language's text, while a pair of quotes counts as text and yields an empty one.
      if (texto.Es_Vacia()) texto = primera;
      texto.Quita_Comillas();
      return;
    }
    if (!linea.Es_Vacia() && !Es_Entrecomillado(linea)) {
      DString e = Formatea_Idioma(Error_Def(kSin_Comillas), contador_, linea);
      e.Anade_Texto("\r\n\r\n");
      DString siguiente;
      for (int i = 0; i < 7; ++i) {
        Lee_Linea(siguiente);
        if (i > 0) e.Anade_Texto("\r\n");
        e.Anade(siguiente);
      }
      Lanza_Error_Texto(e);
    }
    if (cuenta == 0) primera = linea;
    if (cuenta == idioma) texto = linea;
    if (cuenta + 1 > Max_Valores) Lanza_Error(Error_Def(kSin_Fin));
  }
}

// ---------------------------------------------------------------------------
// The checked formatter

namespace {

// One conversion: flags, width and precision as written ("-0", "8", ".2").
struct Conversion {
  std::string banderas, ancho, precision;
  char tipo = 0;
};

// The first call only measures, the second writes, with one more byte for the NUL that is then cut
// off. formato must match the type of valor; Convierte builds it that way.
std::string Imprime(const std::string& formato, auto valor) {
  const int n = std::snprintf(nullptr, 0, formato.c_str(), valor);
  if (n <= 0) return {};
  std::string r(size_t(n) + 1, '\0');
  std::snprintf(r.data(), r.size(), formato.c_str(), valor);
  r.resize(size_t(n));
  return r;
}

// Rebuilds the conversion from the argument's real type, because a format taken from a language
// file may ask for something else. "%05d" with the text "ab" becomes "%5s": the width stays, the
// zero goes. Integers travel as long long, hence the added "ll".
std::string Convierte(const Conversion& c, const TArgIdioma& a) {
  using T = TArgIdioma::Tipo;
  const std::string numerica = "%" + c.banderas + c.ancho + c.precision;
  const bool entera = std::strchr("dioxXuc", c.tipo) != nullptr;
  if (a.tipo_ == T::Texto || c.tipo == 's') {
    // A text, or a number where a text was asked for: written as a text with
    // the conversion's width (a number's flags mean nothing to a text).
    std::string texto;
    if (a.tipo_ == T::Texto)
      texto.assign(a.texto_);
    else if (a.tipo_ == T::Entero)
      texto = std::to_string(a.entero_);
    else if (a.tipo_ == T::Sin_Signo)
      texto = std::to_string(a.sin_signo_);
    else
      texto = Imprime("%g", a.real_);
    if (c.tipo == 'c' && !texto.empty()) texto.resize(1);
    const bool izquierda = c.banderas.find('-') != std::string::npos;
    const std::string precision = c.tipo == 's' ? c.precision : std::string();
    return Imprime("%" + std::string(izquierda ? "-" : "") + c.ancho + precision + "s", texto.c_str());
  }
  if (c.tipo == 'c') {
    const long long v = a.tipo_ == T::Entero ? a.entero_ : a.tipo_ == T::Sin_Signo ? (long long)a.sin_signo_ : 0;
    return Imprime(numerica + 'c', int((unsigned char)v));
  }
  if (entera) {
    if (c.tipo == 'd' || c.tipo == 'i') {
      long long v = a.entero_;
      if (a.tipo_ == T::Sin_Signo) v = a.sin_signo_ > (unsigned long long)LLONG_MAX ? LLONG_MAX : (long long)a.sin_signo_;
      // Converting a real outside the range of long long is undefined, so such values are limited
      // first: 1e30 gives LLONG_MAX and NaN gives 0.
      if (a.tipo_ == T::Real)
        v = a.real_ != a.real_ ? 0 : a.real_ >= 9.2e18 ? LLONG_MAX : a.real_ <= -9.2e18 ? LLONG_MIN : (long long)a.real_;
      return Imprime(numerica + "ll" + c.tipo, v);
    }
    // An unsigned conversion of a negative int shows its 32 bits, as printf would.
    unsigned long long v = a.sin_signo_;
    if (a.tipo_ == T::Entero)
      v = a.entero_ < 0 && a.entero_ >= INT_MIN ? (unsigned long long)(unsigned)a.entero_ : (unsigned long long)a.entero_;
    if (a.tipo_ == T::Real) v = a.real_ != a.real_ || a.real_ <= 0 ? 0 : a.real_ >= 1.8e19 ? ULLONG_MAX : (unsigned long long)a.real_;
    return Imprime(numerica + "ll" + c.tipo, v);
  }
  const double d = a.tipo_ == T::Real ? a.real_ : a.tipo_ == T::Entero ? double(a.entero_) : double(a.sin_signo_);
  return Imprime(numerica + c.tipo, d);
}

}  // namespace

// Copies the text and hands each conversion the next argument. "%d %d" with the single argument 5
// gives "5 %d": a missing argument leaves the conversion visible instead of reading past args. A
// null format gives an empty text.
DString Formatea_Idioma_Lista(const char* formato, const TArgIdioma* args, int num_args) {
  std::string out;
  const char* p = formato ? formato : "";
  int usado = 0;
  while (*p) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    const char* inicio = p++;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    Conversion c;
    while (*p && std::strchr("-+ #0", *p)) c.banderas.push_back(*p++);
    while (*p >= '0' && *p <= '9') c.ancho.push_back(*p++);
    if (*p == '.') {
      c.precision.push_back(*p++);
      while (*p >= '0' && *p <= '9') c.precision.push_back(*p++);
    }
    while (*p && std::strchr("hlLqjzt", *p)) ++p;  // the argument's own type decides
    c.tipo = *p;
    if (c.tipo) ++p;
    if (c.tipo == 'n') continue;  // never writes through an argument
    // Conversions that cannot be honoured safely ('*', "%p", huge widths, no
    // argument left) are copied as they stand.
    // A conversion that takes an argument takes the next one even when it is
    // refused, so that the later ones still get theirs.
    const bool toma = c.tipo && std::strchr("diouxXcsfFeEgGaAp", c.tipo);
    const bool valida = toma && c.tipo != 'p' && c.ancho.size() <= 3 && c.precision.size() <= 4;
    if (!toma || usado >= num_args) {
      out.append(inicio, size_t(p - inicio));
      continue;
    }
    const TArgIdioma& a = args[usado++];
    if (valida)
      out += Convierte(c, a);
    else
      out.append(inicio, size_t(p - inicio));
  }
  return DString(std::string_view(out));
}

// ---------------------------------------------------------------------------
// The language file

TIdiomaDef::TIdiomaDef(const char* nombre_def) : secciones_(10, 5, false), nombre_(nombre_def ? nombre_def : "") {}

bool TIdiomaDef::Pon_Idioma(int idioma, DString& error, int variante) {
  idioma_ = idioma;
  variante_ = variante;
  return true;
}

bool TIdiomaDef::Cambia_Idioma(int idioma, DString* error) {
  idioma_ = idioma;
  DString e;
  const bool ok = Carga(e, true);
  if (error) *error = e;
  return ok;
}

TIdiomaSeccion* TIdiomaDef::Busca_Seccion(const char* nombre) const {
  for (TIdiomaSeccion* s : secciones_)
    if (s && nombre && std::strcmp(s->Nombre(), nombre) == 0) return s;
  return nullptr;
}

// Language 1 with extension "txt" appends "_es.txt"; a number outside the table uses "uk".
void TIdiomaDef::Anade_Sufijo_Idioma(DString& nombre, const char* extension) const {
  static const char* const codigos[] = {"uk", "es", "fr", "it", "de", "jp"};
  nombre.Anade_Caracter('_').Anade_Texto(idioma_ >= 0 && idioma_ < 6 ? codigos[idioma_] : "uk");
  if (extension && *extension) nombre.Anade_Caracter('.').Anade_Texto(extension);
}

void TIdiomaDef::Expande_Referencia(DString& texto) const {
  const std::string_view v = texto.Vista();
  if (v.size() < 2 || v.front() != '{' || v.back() != '}') return;
  if (v[1] == '#') {
    texto.Vacia();
    texto.Anade_Entero(idioma_);
    return;
  }
  const TIdiomaSeccion* s = Seccion(v[1] - 'A');
  const long n = std::strtol(v.data() + 2, nullptr, 10);
  if (s && n >= 0 && n <= INT_MAX && s->Existe(int(n))) texto = s->Lineas.Elem_Const(int(n)).Texto;
}

namespace {
// The DEF on disk: a bare name lives in the program folder; the case of the
// name does not matter.
std::string Ruta_DEF(const TStringNomFitx& nombre) {
  const std::string n(nombre.Texto());
  if (n.find('/') == std::string::npos && n.find('\\') == std::string::npos)
    return plat::Find_Program_File(n);
  return plat::Find_Data_File("", n);
}
}  // namespace

// Despues_Lectura gets the outcome after failures too, so it must not assume that the texts were
// read.
bool TIdiomaDef::Carga(DString& error, bool permite) {
  const bool ok = Carga_Secciones(error, permite);
  Despues_Lectura(ok);
  return ok;
}

bool TIdiomaDef::Carga_Secciones(DString& error, bool permite) {
  const std::string def = Ruta_DEF(nombre_);
  // With no DEF found, the cache is accepted without comparing its stamp, language or variant, so
  // the program can run from IDIOMA.FST alone.
  if (Lee_Rapido(def.empty())) return true;

  TFicheroIdioma fichero;
  codigo_carga = "eng";
  if (def.empty() || !fichero.Abre_Idioma(def.c_str())) {
    error = "The language file ";
    error.Anade_Texto(nombre_.Texto()).Anade_Texto(" was not found in ").Anade_Texto(plat::Program_Folder().c_str());
    return false;
  }
  try {
    // The sections share one reading position, so each must use up exactly its own lines. A
    // failure part way does not undo the lines already read.
    for (TIdiomaSeccion* s : secciones_)
      if (s) s->Lee(fichero, idioma_, permite);
    // Macros go first so that alternatives inside a macro's text are resolved in each place it is
    // used.
    Expande_Macros();
    Aplica_Variantes();
  } catch (const DString& e) {
    error = e;
    Muestra_Error(e.Texto(), "Error Idioma.DEF");
    return false;
  } catch (const char* e) {
    error = e ? e : "";
    Muestra_Error(error.Texto(), "Error Idioma ");
    return false;
  } catch (const TXErrorVectoresDG& e) {
    error = Formatea_Idioma(Error_Def(kVectores), e.Codigo);
    Muestra_Error(error.Texto(), "Error Idioma ");
    return false;
  } catch (const std::exception& e) {
    error = e.what();
    Muestra_Error(error.Texto(), "Error Idioma ");
    return false;
  }
  // The texts are loaded: a cache that cannot be written only costs the next
  // start a parse.
  DString e;
  if (!Graba_Rapido(e)) Anota(e.Texto());
  return true;
}

// Collects the definitions, the lines whose title starts with '%', from all sections before
// replacing, so a text may use a macro defined further on. Ajusta_Macros receives the list in
// between, before any text has changed. Definition lines keep their own text unexpanded.
void TIdiomaDef::Expande_Macros() {
  TMacrosIdiomaDef macros;
  for (TIdiomaSeccion* s : secciones_)
    if (s)
      for (TIdiomaLinea* l : s->Lineas)
        if (l && l->Titulo.Caracter(0) == '%') macros.Define(l->Titulo.Texto(), l->Texto.Texto());
  Ajusta_Macros(macros);
  for (TIdiomaSeccion* s : secciones_)
    if (s)
      for (TIdiomaLinea* l : s->Lineas)
        if (l && l->Titulo.Caracter(0) != '%') macros.Aplica(l->Texto);
}

void TIdiomaDef::Aplica_Variantes() {
  for (TIdiomaSeccion* s : secciones_)
    if (s)
      for (TIdiomaLinea* l : s->Lineas)
        if (l) Aplica_Variantes_Texto(l->Texto, variante_);
}

// Writes six 32-bit fields, then for each section its line count and each line's text and title,
// then Fin_FST; Lee_Rapido must follow the same order. The texts are saved with macros and
// variants already applied, which is why language and variant belong to the header. All is built
// in memory first, so a refusal for size leaves an existing cache untouched.
bool TIdiomaDef::Graba_Rapido(DString& error) {
  Sello_DEF sello;
  if (!Lee_Sello(Ruta_DEF(nombre_), sello)) {
    error = "Idioma DEF no encontrado";
    return false;
  }
  std::string b;
  Pon_32(b, uint32_t(Marca_FST));
  Pon_32(b, sello.hora);
  Pon_32(b, sello.fecha);
  Pon_32(b, uint32_t(idioma_));
  Pon_32(b, sello.tamano);
  Pon_32(b, uint32_t(variante_));
  for (TIdiomaSeccion* s : secciones_) {
    if (!s) continue;
    // Counts and lengths are 16-bit signed: what does not fit is not cached.
    if (s->Num_Lineas() > Max_Longitud_FST) {
      error = "IDIOMA.FST not written: too many lines in section ";
      error.Anade_Texto(s->Nombre());
      return false;
    }
    Pon_16(b, s->Num_Lineas());
    for (int j = 0; j < s->Num_Lineas(); ++j) {
      // A gap in the list is written as two empty texts, so the following lines keep their
      // numbers.
      const TIdiomaLinea* l = s->Lineas.Existe(j) ? &s->Lineas.Elem_Const(j) : nullptr;
      const std::string_view texto = l ? l->Texto.Vista() : std::string_view();
      const std::string_view titulo = l ? l->Titulo.Vista() : std::string_view();
      if (texto.size() > size_t(Max_Longitud_FST) || titulo.size() > size_t(Max_Longitud_FST)) {
        error = "IDIOMA.FST not written: a text longer than 32767 bytes in section ";
        error.Anade_Texto(s->Nombre());
        return false;
      }
      Pon_Texto(b, texto);
      Pon_Texto(b, titulo);
    }
  }
  Pon_Texto(b, Fin_FST);

  TFicheroQOR f;
  const std::string ruta = Ruta_FST_Nueva();
  if (!f.Abre(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = "Error creating file IDIOMA.FST";
    return false;
  }
  const bool escrito = f.Graba_Bytes(b.data(), int64_t(b.size()));
  if (!escrito) f.Marca_Error_Escritura();
  if (!f.Cierra() || !escrito) {
    error = "Error creating file IDIOMA.FST";
    return false;
  }
  return true;
}

// Tries to fill the sections from the cache; false sends the caller to the DEF. Unless salta_fecha
// is set, the header must match the DEF's time, date and size and the current language and
// variant, so switching language leads to a new parse.
bool TIdiomaDef::Lee_Rapido(bool salta_fecha) {
  const std::string ruta = plat::Find_Program_File(fichero_idioma::Nombre_FST);
  std::string datos;
  if (ruta.empty() || !Lee_Bytes_Fichero(ruta.c_str(), datos)) return false;
  Lector_FST r(datos);
  uint32_t marca, hora, fecha, idioma, tamano, variante;
  if (!r.Lee_32(marca) || !r.Lee_32(hora) || !r.Lee_32(fecha) || !r.Lee_32(idioma) || !r.Lee_32(tamano) ||
      !r.Lee_32(variante) || marca != uint32_t(Marca_FST))
    return false;
  if (!salta_fecha) {
    Sello_DEF sello;
    if (!Lee_Sello(Ruta_DEF(nombre_), sello)) return false;
    if (sello.hora != hora || sello.fecha != fecha || sello.tamano != tamano || idioma != uint32_t(idioma_) ||
        variante != uint32_t(variante_))
      return false;
  }
  // Everything is checked before any line changes, so a bad cache leaves the
  // texts as they were and the DEF is parsed instead.
  struct Leida {
    std::string_view texto, titulo;
  };
  // The entries are views into datos, which therefore has to live until the final loop has copied
  // them.
  std::vector<std::vector<Leida>> secciones;
  for (TIdiomaSeccion* s : secciones_) {
    if (!s) continue;
    // Dividing by the six-byte minimum bounds the resize: with 120 bytes left, a count above 20 is
    // refused before memory is taken.
    int n;
    // Each line takes at least six bytes.
    if (!r.Lee_16(n) || n < 0 || size_t(n) > r.Quedan() / 6) return false;
    auto& lineas = secciones.emplace_back();
    lineas.resize(size_t(n));
    for (Leida& l : lineas)
      if (!r.Lee_Texto(l.texto) || !r.Lee_Texto(l.titulo)) return false;
  }
  std::string_view fin;
  if (!r.Lee_Texto(fin) || fin != Fin_FST) return false;

  size_t i = 0;
  for (TIdiomaSeccion* s : secciones_) {
    if (!s) continue;
    const auto& lineas = secciones[i++];
    // Missing lines are added; lines beyond the cached count keep the text they had.
    for (size_t j = 0; j < lineas.size(); ++j) {
      while (!s->Existe(int(j))) Nueva_Linea(*s, nullptr);
      TIdiomaLinea& l = s->Lineas.Elem(int(j));
      l.Texto = lineas[j].texto;
      l.Titulo = lineas[j].titulo;
    }
  }
  Anota("Language texts read from the cache IDIOMA.FST");
  return true;
}
