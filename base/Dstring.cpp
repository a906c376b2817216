/*
 * Stores a text as one pointer to NUL-terminated bytes, with a small header just before them for
 * capacity, decimal places and the kind of block. A null pointer is an empty string, and the
 * length is not stored but counted. A block is ordinary, taken from a pool of small blocks, or
 * shared among strings and never written, so editing methods go through Propio or Reserva to get
 * an own block first. Most assignments end in Asigna_N and appends in Anade_Bytes, which both
 * accept a source inside the string itself. Pointers into the text last until the block is
 * replaced.
 */
#include "Dstring.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <locale.h>
#include <mutex>
#include <new>
#include <unordered_map>

#include "Bloques_breves.h"
#include "Errores_qor.h"
#include "Plat_text.h"

const char Cadena_Vacia[1] = {0};

namespace {

// Numbers are written and read the same way whatever locale the interface sets.
locale_t Locale_C() {
  // Created once, at first use, and kept for the whole run, since any thread may have it set.
  static locale_t l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return l;
}

// Sets the C locale for the calling thread alone and puts the former one back on leaving the
// scope, whichever return is taken.
class Con_Locale_C {
 public:
  Con_Locale_C() : anterior_(uselocale(Locale_C())) {}
  ~Con_Locale_C() { uselocale(anterior_); }

 private:
  locale_t anterior_;
};

char Mayuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// strcmp promises only the sign of its result; callers here get exactly -1, 0 or 1.
int Signo(int x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }

// stricmp / strnicmp over ASCII case (n < 0: no limit).
int Compara_Ascii(const char* a, const char* b, long n) {
  for (long i = 0; n < 0 || i < n; ++i) {
    // Compared as unsigned, so bytes from 0x80 sort after ASCII. Folding to lower case puts '_'
    // (95) before the letters.
    unsigned char x = static_cast<unsigned char>(Minuscula(a[i]));
    unsigned char y = static_cast<unsigned char>(Minuscula(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

// The test of c comes first because strchr would find the set's own terminator for a NUL.
bool En(const char* conjunto, char c) { return c && conjunto && std::strchr(conjunto, c); }

int Valor_Digito_Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

// ---------------------------------------------------------------- storage

DString::DString(const DString& otra) : CDString() {
  // Takes the text but not the decimal places: the copy gets an own block with 1, even when the
  // other string holds a shared text.
  if (otra.texto_) Asigna_N(otra.texto_, static_cast<int>(std::strlen(otra.texto_)));
}

DString::DString(const CDString& vista) {
  const char* t = vista.Texto();
  if (*t) Asigna_N(t, static_cast<int>(std::strlen(t)));
}

DString::DString(const char* texto) {
  if (texto) Asigna_N(texto, static_cast<int>(std::strlen(texto)));
}

DString::DString(std::string_view texto) {
  if (!texto.empty()) Asigna_N(texto.data(), static_cast<int>(texto.size()));
}

// Takes over the other's block but keeps this string's own decimal places. An `otra` without a
// block just empties this string.
DString& DString::operator=(DString&& otra) noexcept {
  if (this == &otra) return *this;
  if (!otra.texto_) {
    Vacia();
    return *this;
  }
  // The value lives in the block, so it is read before Libera drops it.
  int d = Decimales();
  Libera();
  texto_ = std::exchange(otra.texto_, nullptr);
  if (Cab()->decimales == d) return *this;
  // The header of a shared text serves every string that holds it, so the text is copied before
  // its decimals are changed.
  Propio();
  Cab()->decimales = static_cast<int8_t>(d);
  return *this;
}

// Gives the block back to where it came from: a shared text is just let go, a small block returns
// to the pool, and the rest are deleted. Decimal places go with the block, so callers that want
// them read them first.
void DString::Libera() {
  if (texto_ && !Cab()->compartido) {
    char* bloque = texto_ - sizeof(Cabecera);
    if (Cab()->breve)
      Deja_Bloque_Breve(bloque);
    else
      delete[] bloque;
  }
  texto_ = nullptr;
}

int DString::Longitud() const { return texto_ ? static_cast<int>(std::strlen(texto_)) : 0; }

int DString::Capacidad() const { return texto_ ? Cab()->capacidad : 0; }

// A string without a block has the same 1 decimal that a new block gets.
int DString::Decimales() const { return texto_ ? Cab()->decimales : 1; }

// Tells whether p points into this string's block, terminator and spare bytes included. Callers
// use it before growing or overwriting a block they may be reading from.
bool DString::Dentro(const char* p) const {
  if (!texto_ || !p) return false;
  // These give a total order even for pointers into different blocks, where a plain < is
  // unspecified.
  std::less_equal<const char*> le;
  std::less<const char*> lt;
  return le(texto_, p) && lt(p, texto_ + Cab()->capacidad + 2);
}

// Makes sure of an own block with room for n characters, keeping text, decimals and the bytes past
// the text. A new block starts as an empty text. When it has to grow, the old block is released
// and pointers into it become invalid.
void DString::Reserva(int n) {
  Propio();
  if (n < 0) return;
  // In 64 bits, so an n near the int limit reaches the size check below instead of overflowing.
  int64_t m = int64_t{n} + 2;
  int64_t capacidad;
  if (!texto_) {
    capacidad = m + 11;
  } else {
    if (m <= Cab()->capacidad) return;
    // Growing by half keeps repeated appends cheap. A first Reserva(10) gives capacity 12 + 11 =
    // 23; a later Reserva(30) needs 32 and gives 48 + 11 = 59.
    capacidad = (3 * m) / 2 + 11;
  }
  if (capacidad > std::numeric_limits<int32_t>::max() - 16) throw std::bad_alloc();
  // A block holds two bytes more than its stated capacity; Dentro and Hex count on them.
  const size_t tam = static_cast<size_t>(capacidad) + 2;
  char* bloque = new char[sizeof(Cabecera) + tam];
  std::memset(bloque, 0, sizeof(Cabecera));
  auto* cab = reinterpret_cast<Cabecera*>(bloque);
  cab->capacidad = static_cast<int32_t>(capacidad);
  cab->decimales = 1;
  char* nuevo = bloque + sizeof(Cabecera);
  // The old block is copied whole and only the bytes past it are cleared:
  // bytes past the terminator (Elem, Buffer, A_Hex) read as they did, NUL
  // where the string never wrote, without clearing what the copy overwrites.
  size_t copiados = 0;
  if (texto_) {
    cab->decimales = Cab()->decimales;
    copiados = static_cast<size_t>(Cab()->capacidad) + 2;
    std::memcpy(nuevo, texto_, copiados);
    Libera();
  }
  std::memset(nuevo + copiados, 0, tam - copiados);
  texto_ = nuevo;
}

// For callers that write the text themselves: they must also write the terminator. The pointer
// lasts until the next growth.
char* DString::Buffer(int n) {
  Reserva(n + 10);
  return texto_;
}

// Position i may lie past the end, as room is made for it. The text behind the reference is the
// string's own, which TPalabrasStr::Trocea needs to cut words by writing NULs through it.
char& DString::Elem(int i) {
  Reserva(i + 2);
  return texto_[i];
}

char DString::Caracter(int i) const {
  if (i < 0 || !texto_) return 0;
  // Looks at no more than i + 1 bytes, so reading near the start of a long text does not measure
  // all of it.
  if (::strnlen(texto_, static_cast<size_t>(i) + 1) <= static_cast<size_t>(i)) return 0;
  return texto_[i];
}

char* DString::Ultimo() {
  Propio();
  if (!texto_) Reserva(0);
  int n = Longitud();
  // In an empty string this is the terminator itself.
  return texto_ + (n > 0 ? n - 1 : 0);
}

// Keeps an own block, with its capacity and decimal places, for the next text. A shared text is
// let go instead.
void DString::Vacia() {
  if (texto_ && Cab()->compartido)
    Libera();
  else if (texto_)
    texto_[0] = 0;
}

void DString::Pon_Decimales(int d) {
  // Guarantees an own block, since the value is stored in its header.
  Reserva(1);
  // The field has 8 bits. A negative value is kept and makes Anade_Real write 6 decimals.
  if (d > 127) d = 127;
  if (d < -128) d = -128;
  Cab()->decimales = static_cast<int8_t>(d);
}

// ---------------------------------------------------------------- assignment

DString& DString::Asigna(const DString& otra) {
  if (this == &otra) return *this;
  // Decimal places are not copied, here or in the other assignments: they belong to the receiving
  // string.
  if (otra.Es_Vacia()) {
    Vacia();
    return *this;
  }
  return Asigna_N(otra.texto_, static_cast<int>(std::strlen(otra.texto_)));
}

DString& DString::Asigna_CDString(const CDString& vista) { return Asigna_Texto(vista.Texto()); }

DString& DString::Asigna_Texto(const char* texto) {
  if (!texto || !*texto) {
    Vacia();
    return *this;
  }
  return Asigna_N(texto, static_cast<int>(std::strlen(texto)));
}

DString& DString::Asigna_N(const char* texto, int n) {
  if (!texto || n < 0) n = 0;
  // The shared text outlives this string: it is let go, not written.
  if (texto_ && Cab()->compartido) Libera();
  // The source is part of this block, so n bytes surely fit, and a Reserva could free them before
  // the copy. In "key=value", assigning 5 bytes from position 4 leaves "value".
  if (Dentro(texto)) {
    std::memmove(texto_, texto, static_cast<size_t>(n));
    texto_[n] = 0;
    return *this;
  }
  Reserva(n);
  if (n) std::memcpy(texto_, texto, static_cast<size_t>(n));
  texto_[n] = 0;
  return *this;
}

// Like Asigna_N, but a new block comes from the small-block pool and fits the text closely: 5
// characters get capacity 7, a block of 17 bytes with its header.
DString& DString::Asigna_Breve(const char* texto, int n) {
  if (!texto || n < 0) n = 0;
  if (texto_ && Cab()->compartido) Libera();
  // No room to grow: these texts are read, not edited, and a tree holds millions.
  const int64_t capacidad = int64_t{n} + 2;
  const size_t tam = sizeof(Cabecera) + static_cast<size_t>(capacidad) + 2;
  // An ordinary assignment serves when the present block has room, when the text is too long for
  // the pool or when it lies in this same block.
  if ((texto_ && n + 2 <= Cab()->capacidad) || tam > kMaximo_Bloque_Breve || Dentro(texto))
    return Asigna_N(texto, n);
  char* bloque = static_cast<char*>(Toma_Bloque_Breve(tam));
  // Only the header and the bytes past the text need clearing: the text is copied over the rest.
  std::memset(bloque, 0, sizeof(Cabecera));
  std::memset(bloque + sizeof(Cabecera) + n, 0, tam - sizeof(Cabecera) - size_t(n));
  auto* cab = reinterpret_cast<Cabecera*>(bloque);
  cab->capacidad = static_cast<int32_t>(capacidad);
  // Read from the old block, which is released only once the text has been copied.
  cab->decimales = static_cast<int8_t>(Decimales());
  cab->breve = true;
  char* nuevo = bloque + sizeof(Cabecera);
  if (n) std::memcpy(nuevo, texto, static_cast<size_t>(n));
  Libera();
  texto_ = nuevo;
  return *this;
}

namespace {

// Shared texts are never released, so these two limits, on length and on number, bound the memory
// they can take.
constexpr size_t kMaximo_Compartido = 64;
constexpr size_t kMaximo_Compartidos = 4096;

// The shared texts, keyed by views of themselves. Never destroyed: strings
// in the destructors of other statics may still hold them.
struct Compartidos {
  std::mutex cerrojo;
  // Each key looks into the very block it leads to, so a block must never be moved or freed.
  std::unordered_map<std::string_view, const char*> textos;
};
Compartidos& Tabla_Compartidos() {
  static auto* t = new Compartidos;
  return *t;
}

// The texts each thread took last, by a hash of their bytes: the table's lock
// is taken only for a name not seen lately.
struct Recientes {
  // One text per slot; a newer one with the same slot replaces it. The pointers stay valid because
  // shared blocks live for the whole run.
  const char* texto[64] = {};
  uint32_t n[64] = {};
};
thread_local Recientes t_recientes;

inline uint32_t Hash_Corto(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  // Mixes the high bits into the low ones, as only the lowest six choose the slot.
  return h ^ (h >> 15);
}

}  // namespace

// Swaps a shared text for an own copy before an edit. Strings with an own block, or with none, are
// left as they are, so calling it again costs nothing.
void DString::Propio() {
  static_assert(sizeof(Cabecera) == 8, "the shared flag lives in the header's padding");
  if (!texto_ || !Cab()->compartido) return;
  const char* t = texto_;
  // With the pointer cleared, Asigna_N builds a new block. The shared bytes at t remain readable
  // because the table never frees them.
  texto_ = nullptr;
  Asigna_N(t, static_cast<int>(std::strlen(t)));
}

// Makes the string point to a single block shared by all strings with this text, so repeated names
// take no memory of their own. The text is looked up in the thread's recent ones, then in the
// table, and added there if new.
DString& DString::Asigna_Compartido(std::string_view texto) {
  const size_t n = texto.size();
  // A shared header always says 1 decimal, so a string with another setting needs its own block.
  // So does a text with a NUL inside, whose counted length would differ from its key's.
  if (n == 0 || n > kMaximo_Compartido || Decimales() != 1 || texto.find('\0') != std::string_view::npos)
    return Asigna_Breve(texto.data(), static_cast<int>(n));
  Recientes& r = t_recientes;
  const uint32_t i = Hash_Corto(texto) & 63;
  const char* t = r.texto[i];
  // Two texts may fall in the same slot, so length and bytes are compared. Equal lengths come
  // first and keep memcmp within the stored text.
  if (t == nullptr || r.n[i] != n || std::memcmp(t, texto.data(), n) != 0) {
    Compartidos& tabla = Tabla_Compartidos();
    // Held from the search to the insertion, so two threads cannot add the same text twice.
    std::lock_guard<std::mutex> l(tabla.cerrojo);
    const auto it = tabla.textos.find(texto);
    if (it != tabla.textos.end()) {
      t = it->second;
    } else {
      // A full table still finds its old texts; new ones get small blocks of their own.
      if (tabla.textos.size() >= kMaximo_Compartidos) return Asigna_Breve(texto.data(), static_cast<int>(n));
      // Zeroed past the text, as a block of its capacity would be (Hex reads two bytes more).
      char* bloque = new char[sizeof(Cabecera) + n + 2]();
      auto* cab = reinterpret_cast<Cabecera*>(bloque);
      cab->decimales = 1;
      cab->compartido = true;
      cab->capacidad = static_cast<int32_t>(n);
      char* nuevo = bloque + sizeof(Cabecera);
      std::memcpy(nuevo, texto.data(), n);
      tabla.textos.emplace(std::string_view(nuevo, n), nuevo);
      t = nuevo;
    }
    r.texto[i] = t;
    r.n[i] = uint32_t(n);
  }
  if (texto_ == t) return *this;
  // Done last because the incoming view may look into this string's old block.
  Libera();
  texto_ = const_cast<char*>(t);
  return *this;
}

DString& DString::Asigna_AnsiString(std::string_view texto) {
  if (texto.empty()) {
    Vacia();
    return *this;
  }
  return Asigna_N(texto.data(), static_cast<int>(texto.size()));
}

// Converts UTF-16 to UTF-8; a negative n means up to the terminator.
DString& DString::Asigna_Wide(const char16_t* texto, int n) {
  if (!texto) {
    Vacia();
    return *this;
  }
  if (n < 0) {
    n = 0;
    while (texto[n]) ++n;
  }
  std::string utf8;
  // Enough for any input: one unit gives at most 3 bytes, and a surrogate pair gives 4 for its two
  // units.
  utf8.reserve(static_cast<size_t>(n) * 3);
  for (int i = 0; i < n; ++i) {
    char32_t c = texto[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && texto[i + 1] >= 0xDC00 && texto[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (texto[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    plat::Append_UTF8(utf8, c);
  }
  return Asigna_AnsiString(utf8);
}

// Formats into a local buffer first, and into one of the exact size when that is too small. The
// text is assigned at the end, so arguments may point into this string. A null format or a
// formatting error leaves it empty.
DString& DString::Formatea(const char* formato, ...) {
  if (!formato) {
    Vacia();
    return *this;
  }
  Con_Locale_C c;
  char local[256];
  va_list args;
  va_start(args, formato);
  va_list copia;
  // The first vsnprintf uses up args, so a second attempt needs its own copy.
  va_copy(copia, args);
  int n = std::vsnprintf(local, sizeof local, formato, args);
  va_end(args);
  if (n < 0) {
    va_end(copia);
    Vacia();
    return *this;
  }
  // A length of 256 does not fit, as the terminator needs a place too.
  if (static_cast<size_t>(n) < sizeof local) {
    va_end(copia);
    return Asigna_AnsiString(std::string_view(local, static_cast<size_t>(n)));
  }
  std::string grande(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(grande.data(), grande.size(), formato, copia);
  va_end(copia);
  grande.resize(static_cast<size_t>(n));
  return Asigna_AnsiString(grande);
}

// Copies the text and then empties this string, which ends with a block even if it had none. Both
// strings keep their own decimal places.
void DString::Pasa_A(DString& otra) {
  if (this == &otra) return;
  otra.Asigna(*this);
  Reserva(0);
  texto_[0] = 0;
}

// Chooses the decimals so that integer part, minus sign and decimals add up to `digitos`
// characters, the point not counted. For -12.3456 and 5, "-12" takes 3, leaving 2 decimals and
// "-12.35". The setting stays in the string afterwards.
DString& DString::Asigna_Real_Digitos(double x, int digitos) {
  double entera = std::trunc(x);
  int c;
  // Converting to int is defined only within its range; larger values are written out as doubles
  // to be counted.
  if (std::fabs(entera) < 2147483648.0) {
    char b[16];
    c = static_cast<int>(std::to_chars(b, b + sizeof b, static_cast<int>(entera)).ptr - b);
  } else if (std::isfinite(entera)) {
    char b[400];
    c = static_cast<int>(std::to_chars(b, b + sizeof b, entera, std::chars_format::fixed, 0).ptr - b);
  } else {
    c = 3;
  }
  int decimales = digitos - c;
  // A negative setting would mean 6 decimals, not none.
  if (decimales < 0) decimales = 0;
  Vacia();
  Pon_Decimales(decimales);
  return Anade_Real(x);
}

// ---------------------------------------------------------------- appending

DString& DString::Anade_Bytes(const char* p, int n) {
  if (n < 0) n = 0;
  int len = Longitud();
  // p may lie in this string, as in s.Anade(s). Reserva can replace the block, so the position is
  // kept as an offset and turned back into a pointer afterwards.
  std::ptrdiff_t desp = Dentro(p) ? p - texto_ : -1;
  Reserva(len + n);
  if (desp >= 0) p = texto_ + desp;
  if (n) std::memmove(texto_ + len, p, static_cast<size_t>(n));
  texto_[len + n] = 0;
  return *this;
}

DString& DString::Anade(const DString& otra) {
  return Anade_Bytes(otra.Texto(), static_cast<int>(std::strlen(otra.Texto())));
}

DString& DString::Anade_Si_Texto(const DString& otra) {
  // Anade would give this string a block even for an empty text; here it can stay without one.
  if (!otra.texto_) return *this;
  return Anade(otra);
}

DString& DString::Anade_Texto(const char* texto) {
  if (!texto) return *this;
  return Anade_Bytes(texto, static_cast<int>(std::strlen(texto)));
}

DString& DString::Anade_Caracter(char c) {
  if (!c) return *this;
  return Anade_Bytes(&c, 1);
}

DString& DString::Anade_AnsiString(std::string_view texto) {
  // The text ends at its first NUL, as it would in the string.
  size_t n = texto.find('\0');
  if (n == std::string_view::npos) n = texto.size();
  return Anade_Bytes(texto.data(), static_cast<int>(n));
}

namespace {
template <class T>
std::string_view Numero(char (&b)[24], T n) {
  // The longest 64-bit integer takes 20 characters, so b is large enough. The view looks into b,
  // which must outlive it.
  auto r = std::to_chars(b, b + sizeof b, n);
  return std::string_view(b, static_cast<size_t>(r.ptr - b));
}
}  // namespace

DString& DString::Anade_Entero(int n) {
  char b[24];
  return Anade_AnsiString(Numero(b, n));
}
DString& DString::Anade_Sin_Signo(unsigned int n) {
  char b[24];
  return Anade_AnsiString(Numero(b, n));
}
DString& DString::Anade_Corto(int16_t n) {
  char b[24];
  return Anade_AnsiString(Numero(b, static_cast<int>(n)));
}
DString& DString::Anade_Largo_Sin_Signo(unsigned long n) {
  char b[24];
  return Anade_AnsiString(Numero(b, n));
}
DString& DString::Anade_Byte(uint8_t n) {
  char b[24];
  return Anade_AnsiString(Numero(b, static_cast<int>(n)));
}
DString& DString::Anade_Largo(long n) {
  char b[24];
  return Anade_AnsiString(Numero(b, n));
}

DString& DString::Anade_Real(double x) {
  // A string without a setting writes one decimal: 3.14159 becomes "3.1", and after
  // Pon_Decimales(3) it is "3.142".
  int d = Decimales();
  if (d < 0) d = 6;  // "%lf"
  // Fixed notation as printf("%.*f") gives it in the C locale; the largest
  // double has 309 integer digits and d is at most 127.
  char b[512];
  auto r = std::to_chars(b, b + sizeof b, x, std::chars_format::fixed, d);
  return Anade_Bytes(b, static_cast<int>(r.ptr - b));
}

DString& DString::Anade_Float(float x) {
  int d = Decimales();
  if (d < 0) d = 6;  // "%f"
  char b[512];
  // printf receives a float promoted to double.
  auto r = std::to_chars(b, b + sizeof b, static_cast<double>(x), std::chars_format::fixed, d);
  return Anade_Bytes(b, static_cast<int>(r.ptr - b));
}

// ---------------------------------------------------------------- comparison

int DString::Compara(const char* texto) const {
  bool vacio_texto = !texto || !*texto;
  // A null text counts as an empty one, and an empty string sorts before any other.
  if (vacio_texto) return Es_Vacia() ? 0 : 1;
  if (Es_Vacia()) return -1;
  return Signo(std::strcmp(texto_, texto));
}

int DString::Compara_Sin_Mayusculas(const char* texto) const {
  bool vacio_texto = !texto || !*texto;
  if (vacio_texto) return Es_Vacia() ? 0 : 1;
  // An empty string against a text gives 1, as the opposite case does; Compara gives -1 here.
  if (Es_Vacia()) return 1;
  return Compara_Ascii(texto_, texto, -1);
}

int DString::Compara_N(const char* texto, int n) const {
  bool vacio_texto = !texto || !*texto;
  if (vacio_texto) return Es_Vacia() ? 0 : 1;
  // The tests for empty texts come before n is looked at, so they decide even when n is 0.
  if (Es_Vacia()) return 1;
  if (n <= 0) return 0;
  return Signo(std::strncmp(texto_, texto, static_cast<size_t>(n)));
}

int Compara_Sin_Mayusculas(const char* a, const char* b) {
  return Compara_Ascii(a ? a : Cadena_Vacia, b ? b : Cadena_Vacia, -1);
}

int Compara_N_Sin_Mayusculas(const char* a, const char* b, int n) {
  if (n <= 0) return 0;
  return Compara_Ascii(a ? a : Cadena_Vacia, b ? b : Cadena_Vacia, n);
}

// ---------------------------------------------------------------- searching

int DString::Busca_Caracter(char c) const {
  const char* t = Texto();
  // strchr also finds the terminator, so searching for NUL gives the length.
  const char* p = std::strchr(t, c);
  return p ? static_cast<int>(p - t) : -1;
}

int DString::Busca_Caracter_Desde(int inicio, char c) const {
  const char* t = Texto();
  if (inicio < 0) inicio = 0;
  // Checks that the start is within the text without measuring what follows. A start equal to the
  // length is accepted, and only a NUL can be found there.
  if (::strnlen(t, static_cast<size_t>(inicio)) < static_cast<size_t>(inicio)) return -1;
  const char* p = std::strchr(t + inicio, c);
  return p ? static_cast<int>(p - t) : -1;
}

int DString::Busca_Caracter_N(char c, int n) const {
  const char* t = Texto();
  for (int i = 0; i < n; ++i) {
    if (t[i] == c) return i;
    if (!t[i]) break;
  }
  return -1;
}

int DString::Busca_Caracter_MBCS(int inicio, char c) const {
  // An ASCII byte is never part of a multi-byte character.
  if (static_cast<unsigned char>(c) < 0x80) return Busca_Caracter_Desde(inicio, c);
  // From here c is a byte of 0x80 or more and must stand alone. Searching for 0xA9 passes over the
  // one in "é" (C3 A9) but finds one outside any valid sequence.
  std::string_view v = Vista();
  if (inicio < 0) inicio = 0;
  // The length of the valid sequence that starts at j (1 for a byte outside one).
  auto secuencia = [&](size_t j) {
    size_t k = j;
    plat::Decode_UTF8(v, k);
    return k - j;
  };
  for (size_t i = static_cast<size_t>(inicio); i < v.size(); ++i) {
    if (v[i] != c) continue;
    // A lead byte cannot lie inside another sequence, so sequences are found
    // from the nearest lead bytes behind i (at most 3).
    bool dentro = secuencia(i) > 1;
    for (size_t k = 1; !dentro && k <= 3 && k <= i; ++k)
      if (static_cast<unsigned char>(v[i - k]) >= 0xC0) dentro = secuencia(i - k) > k;
    if (!dentro) return static_cast<int>(i);
  }
  return -1;
}

int DString::Busca_Ultimo(char c) const {
  const char* t = Texto();
  const char* p = std::strrchr(t, c);
  return p ? static_cast<int>(p - t) : -1;
}

int DString::Busca_Texto(const char* texto) const {
  if (!texto) return -1;
  const char* t = Texto();
  const char* p = std::strstr(t, texto);
  return p ? static_cast<int>(p - t) : -1;
}

// ASCII only: a byte of an accented letter does not count, so it bounds a word.
bool Es_Letra_Palabra(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int DString::Busca_Palabra(const char* texto, int inicio, bool palabra_entera, bool sin_mayusculas) const {
  // A string without a block gives -1 even for an empty search text.
  if (!texto_ || !texto) return -1;
  if (inicio < 0) inicio = 0;
  int len = Longitud();
  if (inicio > len) return -1;
  if (!palabra_entera && !sin_mayusculas) {
    const char* p = std::strstr(texto_ + inicio, texto);
    return p ? static_cast<int>(p - texto_) : -1;
  }
  int n = static_cast<int>(std::strlen(texto));
  // When the searched text is the longer one, len - n is negative and the loop does not run.
  for (int p = inicio; p <= len - n; ++p) {
    int k = 0;
    if (sin_mayusculas) {
      while (k < n && Mayuscula(texto_[p + k]) == Mayuscula(texto[k])) ++k;
    } else {
      while (k < n && texto_[p + k] == texto[k]) ++k;
    }
    if (k < n) continue;
    if (palabra_entera) {
      // A match touching a word character on either side is passed over and the search goes on:
      // the whole word "cat" in "concat cat" is found at 7, not at 3.
      if (p > 0 && Es_Letra_Palabra(texto_[p - 1])) continue;
      if (p + n < len && Es_Letra_Palabra(texto_[p + n])) continue;
    }
    return p;
  }
  return -1;
}

// Gives the position after the first run of separators outside double quotes, or -1 when there is
// none or nothing follows it. With a blank as separator, "a b" c, quotes included, gives 6, the
// position of c.
int DString::Busca_Separador(const char* separadores) const {
  const char* t = Texto();
  int i = 0;
  bool comillas = false;
  while (t[i] && (!En(separadores, t[i]) || comillas)) {
    if (t[i] == '"') comillas = !comillas;
    ++i;
  }
  if (!t[i]) return -1;
  while (t[i] && En(separadores, t[i])) ++i;
  if (!t[i]) return -1;
  return i;
}

bool DString::Busca_Parentesis(int& abre, int& cierra) const {
  int pos = 0;
  // Moves on to the last '(' of the text and takes the first ')' after it: "f(a(b)c)" gives 3 and
  // 5, the innermost pair. A text with ')' but no '(' returns true with abre at -1, and a last '('
  // without a ')' after it returns false.
  int ultimo_abre = -1;
  for (;;) {
    int a = Busca_Caracter_Desde(pos, '(');
    int c = Busca_Caracter_Desde(pos, ')');
    if (a < 0 && c < 0) return false;
    if (a < 0) {
      abre = ultimo_abre;
      cierra = c;
      return true;
    }
    ultimo_abre = a;
    pos = a + 1;
  }
}

int DString::Cuenta_Caracter(char c) const {
  if (!c) return 0;
  int n = 0;
  for (const char* t = Texto(); *t; ++t)
    if (*t == c) ++n;
  return n;
}

// ---------------------------------------------------------------- editing

int DString::Corta_En(char c) {
  Propio();
  int i = Busca_Caracter(c);
  if (i >= 0 && texto_) texto_[i] = 0;
  return i;
}

bool DString::Borra_Caracter(char c) {
  Propio();
  if (!c || !texto_) return false;
  char* p = std::strchr(texto_, c);
  if (!p) return false;
  // The extra byte brings the terminator along.
  std::memmove(p, p + 1, std::strlen(p + 1) + 1);
  return true;
}

bool DString::Borra_Todos(char c) {
  Propio();
  if (!c || !texto_) return true;
  // The writing pointer never passes the reading one, so the text is compacted in place.
  char* w = texto_;
  for (const char* r = texto_; *r; ++r)
    if (*r != c) *w++ = *r;
  *w = 0;
  return true;
}

bool DString::Borra_Caracteres(const char* caracteres) {
  Propio();
  if (!caracteres || !*caracteres || !texto_) return true;
  char* w = texto_;
  for (const char* r = texto_; *r; ++r)
    if (!std::strchr(caracteres, *r)) *w++ = *r;
  *w = 0;
  return true;
}

int DString::Sustituye_Caracter(char c, char nuevo) {
  Propio();
  if (!c || !texto_) return 0;
  int n = 0;
  for (char* p = texto_; *p; ++p) {
    if (*p == c) {
      *p = nuevo;
      ++n;
      if (!nuevo) break;  // the text ends here now
    }
  }
  return n;
}

int DString::Sustituye(const char* texto, const char* nuevo, bool palabra_entera) {
  if (!texto || !*texto) return 0;
  if (!nuevo) nuevo = Cadena_Vacia;
  if (std::strcmp(texto, nuevo) == 0) return 0;
  // Leaves at once when there is no match, so the string keeps its block and a shared text stays
  // shared.
  if (Busca_Palabra(texto, 0, palabra_entera, false) < 0) return 0;
  // Own copies: either text may point into this string.
  const std::string buscado(texto), puesto(nuevo), origen(Texto());
  const size_t nb = buscado.size();
  // Searching again from the start after each replacement never ends when the
  // new text holds the searched one; then the search goes on after the inserted
  // text instead. Otherwise nothing that starts before p - nb can have changed,
  // so going back only that far finds exactly what a search from the start
  // would, and the work stays linear. A rewriting that keeps growing the text
  // without end (possible even when the new text does not hold the searched
  // one) is stopped the same way once the text is far beyond its first size.
  bool tras_insertado = puesto.find(buscado) != std::string::npos;
  const size_t limite = 64 * (origen.size() + puesto.size()) + (size_t{1} << 20);

  std::string hecho;  // the text before the scan position
  hecho.reserve(origen.size() + puesto.size());
  std::string vuelta;  // characters given back to the scan, the next one last
  size_t r = 0;        // the next character of origen after those
  size_t barrera = 0;  // no match starts before this index of `hecho`
  int cuenta = 0;
  // At each turn the current text is `hecho`, then `vuelta` read backwards, then origen from r on.
  // Replacing "ab" by "b" in "aab" leaves "a" done and gives back "b" and that "a"; they form "ab"
  // again, and the result is "b" after 2 replacements.
  while (!vuelta.empty() || r < origen.size()) {
    if (!vuelta.empty()) {
      hecho.push_back(vuelta.back());
      vuelta.pop_back();
    } else {
      hecho.push_back(origen[r++]);
    }
    // Matches have one length, so the first to end is the leftmost.
    if (hecho.size() < barrera + nb) continue;
    const size_t q = hecho.size() - nb;
    if (hecho.compare(q, nb, buscado) != 0) continue;
    if (palabra_entera) {
      if (q > 0 && Es_Letra_Palabra(hecho[q - 1])) continue;
      // The character after the match is the next one to be scanned, and those given back come
      // before the rest of origen.
      char sig = !vuelta.empty() ? vuelta.back() : (r < origen.size() ? origen[r] : 0);
      if (sig && Es_Letra_Palabra(sig)) continue;
    }
    hecho.resize(q);
    ++cuenta;
    if (!tras_insertado && hecho.size() + vuelta.size() + (origen.size() - r) + puesto.size() > limite)
      tras_insertado = true;
    if (tras_insertado) {
      hecho += puesto;
    } else {
      // Pushed in reverse so that its first character is the next one read.
      vuelta.append(puesto.rbegin(), puesto.rend());
      // Goes back the full nb characters: a match ending right before the inserted text has a new
      // neighbour, so its whole-word test may now succeed.
      for (size_t k = 0; k < nb && !hecho.empty(); ++k) {
        vuelta.push_back(hecho.back());
        hecho.pop_back();
      }
    }
    // When scanning goes on after the inserted text, this keeps a match from starting inside it:
    // "a" by "aa" in "ba" gives "baa" with one replacement.
    barrera = hecho.size();
  }
  Asigna_N(hecho.data(), static_cast<int>(hecho.size()));
  return cuenta;
}

void DString::Inserta_Texto(const char* texto, int pos) {
  if (!texto || pos < 0) return;
  int len = Longitud();
  // A position equal to the length appends; one beyond it changes nothing.
  if (pos > len) return;
  // texto may point into this string, whose bytes are about to move.
  const std::string copia(texto);
  int n = static_cast<int>(copia.size());
  Reserva(len + n);
  std::memmove(texto_ + pos + n, texto_ + pos, static_cast<size_t>(len - pos) + 1);
  std::memcpy(texto_ + pos, copia.data(), static_cast<size_t>(n));
}

// Copies n raw bytes, NULs included, over the text from pos on; the MD5 cipher stores its digest
// this way.
void DString::Escribe_Bytes(int pos, const void* bytes, int n) {
  if (n <= 0 || pos < 0 || !bytes) return;
  int len = Longitud();
  const char* p = static_cast<const char*>(bytes);
  std::ptrdiff_t desp = Dentro(p) ? p - texto_ : -1;
  Reserva(pos + n);
  if (desp >= 0) p = texto_ + desp;
  std::memmove(texto_ + pos, p, static_cast<size_t>(n));
  // A write past the old end makes the new end; one inside the text changes nothing else.
  if (pos + n > len) texto_[pos + n] = 0;
}

void DString::Quita_Extremos(const char* conjunto) {
  // The set must not be null. When all characters belong to it, i reaches len and the text ends up
  // empty.
  Propio();
  if (!texto_) return;
  int len = Longitud();
  int i = 0;
  while (i < len && std::strchr(conjunto, texto_[i])) ++i;
  int e = len;
  while (e > i && std::strchr(conjunto, texto_[e - 1])) --e;
  if (i > 0) std::memmove(texto_, texto_ + i, static_cast<size_t>(e - i));
  texto_[e - i] = 0;
}

void DString::Quita_Espacios() { Quita_Extremos(" "); }
void DString::Quita_Blancos() { Quita_Extremos(" \t"); }
void DString::Quita_Saltos() { Quita_Extremos("\r\n"); }

bool DString::Quita_Comillas() {
  Quita_Espacios();
  int len = Longitud();
  if (len == 0 || texto_[len - 1] != '"') return false;
  // A closing quote is removed even if no opening one is found: abc" becomes abc and the result is
  // false.
  texto_[len - 1] = 0;
  if (texto_[0] != '"') return false;
  // len - 1 bytes are the characters between the quotes and the new terminator.
  std::memmove(texto_, texto_ + 1, static_cast<size_t>(len - 1));
  return true;
}

bool DString::Quita_Parentesis() {
  Propio();
  if (Es_Vacia()) return false;
  // Takes the last ')' and drops what follows it: "(a+b)*c" becomes "a+b". Without an opening '('
  // the cut still stays, but the result is false.
  int i = Busca_Ultimo(')');
  if (i < 1) return false;
  texto_[i] = 0;
  if (texto_[0] != '(') return false;
  std::memmove(texto_, texto_ + 1, static_cast<size_t>(i));
  return true;
}

bool DString::Quita_Corchetes() {
  Propio();
  if (Es_Vacia()) return false;
  // Takes the first ']', unlike Quita_Parentesis with its last ')': "[a]b]" becomes "a".
  int i = Busca_Caracter(']');
  if (i < 1) return false;
  texto_[i] = 0;
  if (texto_[0] != '[') return false;
  std::memmove(texto_, texto_ + 1, static_cast<size_t>(i));
  return true;
}

const char* DString::Quita_Ampersand() {
  Borra_Caracter('&');
  return Texto();
}

// Moves the text before the first blank to `palabra` and leaves what follows the blank. An empty
// string leaves `palabra` as it was, and a leading blank gives an empty word.
void DString::Extrae_Palabra(DString& palabra) {
  Propio();
  if (Es_Vacia()) return;
  int i = Busca_Caracter(' ');
  if (i < 0) {
    // Goes through a local copy because `palabra` may be this very string; it then ends up holding
    // the word.
    DString todo(*this);
    Vacia();
    palabra.Asigna(todo);
    return;
  }
  DString antes;
  antes.Asigna_N(texto_, i);
  std::memmove(texto_, texto_ + i + 1, std::strlen(texto_ + i + 1) + 1);
  palabra.Asigna(antes);
}

void DString::Extrae_Entero(int& n) {
  DString palabra;
  Extrae_Palabra(palabra);
  // An empty word or one without leading digits gives 0.
  n = static_cast<int>(palabra.Entero());
}

bool DString::Separa_Clave_Valor(DString& clave, DString& valor) const {
  int i = Busca_Caracter('=');
  // Covers both a missing '=' and an empty key; clave and valor are then left untouched.
  if (i <= 0) return false;
  // Both parts are taken before either is stored, as clave or valor may be this string.
  DString k, v;
  k.Asigna_N(texto_, i);
  v.Asigna_Texto(texto_ + i + 1);
  clave.Asigna(k);
  valor.Asigna(v);
  return true;
}

void DString::Mayusculas() {
  Propio();
  if (!texto_) return;
  for (char* p = texto_; *p; ++p) *p = Mayuscula(*p);
}

void DString::Minusculas(bool todas) {
  Propio();
  // The empty test matters when the first letter is kept: starting at the second byte would step
  // over the terminator.
  if (!texto_ || !texto_[0]) return;
  for (char* p = todas ? texto_ : texto_ + 1; *p; ++p) *p = Minuscula(*p);
}

void DString::Capitaliza() {
  Propio();
  if (!texto_) return;
  // A leading '&' is passed over, so "&abrir" becomes "&Abrir".
  char* p = texto_[0] == '&' ? texto_ + 1 : texto_;
  if (*p >= 'a' && *p <= 'z') *p = Mayuscula(*p);
}

char Letra_Sin_Acento(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  switch (c) {
    case U'À': case U'Á': case U'Â': case U'Ä': return 'A';
    case U'È': case U'É': case U'Ê': case U'Ë': return 'E';
    case U'Ì': case U'Í': case U'Î': case U'Ï': return 'I';
    case U'Ò': case U'Ó': case U'Ô': case U'Ö': return 'O';
    case U'Ù': case U'Ú': case U'Û': case U'Ü': return 'U';
    case U'Ñ': return 'N';
    case U'ß': return 's';
    case U'à': case U'á': case U'â': case U'ä': return 'a';
    case U'è': case U'é': case U'ê': case U'ë': return 'e';
    case U'ì': case U'í': case U'î': case U'ï': return 'i';
    case U'ñ': return 'n';
    case U'ò': case U'ó': case U'ô': case U'ö': return 'o';
    case U'ù': case U'ú': case U'û': case U'ü': return 'u';
    // Characters outside the list become '-', so each one still gives exactly one letter.
    default: return '-';
  }
}

void DString::Quita_Acentos() {
  Propio();
  if (!texto_) return;
  std::string_view v(texto_);
  size_t i = 0;
  // Each sequence of one or more bytes gives one letter, so writing stays behind reading: "Año"
  // goes from 4 bytes to 3.
  char* w = texto_;
  while (i < v.size()) {
    size_t j = i;
    char32_t cp = plat::Decode_UTF8(v, j);
    // A byte outside any valid sequence is taken as a Latin-1 letter.
    if (j - i == 1) cp = static_cast<unsigned char>(v[i]);
    *w++ = Letra_Sin_Acento(cp);
    i = j;
  }
  *w = 0;
}

bool DString::Cuerpo_HTML() {
  Propio();
  if (!texto_) return false;
  // The tags are matched exactly, in upper case and without attributes; if either is missing the
  // text is unchanged. 6 is the length of "<BODY>".
  const char* b = std::strstr(texto_, "<BODY>");
  if (!b) return false;
  const char* e = std::strstr(b + 6, "</BODY>");
  if (!e) return false;
  size_t n = static_cast<size_t>(e - (b + 6));
  std::memmove(texto_, b + 6, n);
  texto_[n] = 0;
  Quita_Saltos();
  return true;
}

// ---------------------------------------------------------------- splitting

std::vector<std::pair<int, int>> DString::Campos(const char* separadores, int max_campos, bool vacios) const {
  // Each pair is the start and the length of a field in this text, which is not changed.
  std::vector<std::pair<int, int>> r;
  if (max_campos < -1) max_campos = -1;
  if (max_campos == 0) max_campos = 1;  // never lose the text
  const auto max = static_cast<size_t>(max_campos);
  const char* t = Texto();
  int s = 0;
  int j = 0;
  for (; t[j]; ++j) {
    // Once the limit is reached, separators no longer cut. Without `vacios`, one at position 0
    // does not cut either and stays in the first field.
    if (En(separadores, t[j]) && (j > 0 || vacios) && (max_campos < 0 || r.size() < max)) {
      // "a,,b" gives (0,1) and (3,1), and with `vacios` also (2,0) between them.
      if (j > s || vacios) r.emplace_back(s, j - s);
      s = j + 1;
    }
  }
  const int len = j;
  // A separator at the very end adds no empty field, even with `vacios`. With a limit of 2,
  // "a,b,c" has (0,1) and (2,1) and s = 4 here, so the last becomes (2,3), "b,c".
  if ((max_campos < 0 || r.size() < max) && s != len) {
    r.emplace_back(s, len - s);
  } else if (max_campos >= 0 && r.size() == max && s < len) {
    // The rest, from the separator that ended the last field, joins that field.
    r.back().second = len - r.back().first;
  }
  return r;
}

// ---------------------------------------------------------------- substrings

DString DString::Subcadena(int desde, int hasta) const {
  DString r;
  if (!texto_) return r;
  // The range runs from `desde` up to but not including `hasta`, cut to the text: 2 and 4 of
  // "abcdef" give "cd".
  if (desde < 0) desde = 0;
  int len = Longitud();
  if (hasta > len) hasta = len;
  if (desde > len || hasta < desde) return r;
  r.Asigna_N(texto_ + desde, hasta - desde);
  return r;
}

DString DString::Subcadena_Longitud(int desde, int n) const {
  if (n < 0) n = 0;
  return Subcadena(desde, desde + n);
}

DString DString::Subcadena_Hasta(int primero, int ultimo) const {
  // Here the last position is included, and -1 stands for the end: 1 and -1 of "abc" give "bc".
  if (ultimo == -1) ultimo = Longitud() - 1;
  if (ultimo < primero) return DString();
  return Subcadena(primero, ultimo + 1);
}

// ---------------------------------------------------------------- conversions

long DString::Entero() const {
  if (Es_Vacia()) return 0;
  // Reads the leading number, so "12abc" gives 12, and a value out of range gives the nearest
  // limit of long.
  return std::strtol(texto_, nullptr, 10);
}

double DString::Real(bool coma) const {
  if (Es_Vacia()) return 0;
  return Texto_A_Real(texto_, coma);
}

double Texto_A_Real(const char* texto, bool coma) {
  if (!texto) return 0;
  // With `coma` a comma works as the decimal point: "3,5" gives 3.5, and without it reading stops
  // at the comma and gives 3.
  if (coma && std::strchr(texto, ',')) {
    std::string copia(texto);
    for (char& c : copia)
      if (c == ',') c = '.';
    return strtod_l(copia.c_str(), nullptr, Locale_C());
  }
  return strtod_l(texto, nullptr, Locale_C());
}

unsigned int DString::Valor_Hex() const {
  // strtoul would accept leading blanks and a sign; testing the first character makes such texts
  // 0. A "0x" prefix passes, so "0x1F" gives 31.
  if (Es_Vacia() || Valor_Digito_Hex(texto_[0]) < 0) return 0;
  return static_cast<unsigned int>(std::strtoul(texto_, nullptr, 16));
}

// Turns the first n bytes of the block into 2n digits. They are counted by n, not by a terminator,
// so NULs among them are converted too.
void DString::A_Hex(int n) {
  if (n <= 0) {
    Vacia();
    return;
  }
  Reserva(2 * n);
  // Backwards, so each byte is read before its place is written.
  for (int i = n - 1; i >= 0; --i) {
    auto b = static_cast<unsigned char>(texto_[i]);
    texto_[2 * i] = kHex[b >> 4];
    texto_[2 * i + 1] = kHex[b & 15];
  }
  texto_[2 * n] = 0;
}

bool DString::De_Hex(int& n) {
  Propio();
  int len = Longitud();
  if (len % 2) return false;
  // All digits are checked before any is replaced, so a false result leaves the text and n
  // unchanged.
  for (int i = 0; i < len; ++i)
    if (Valor_Digito_Hex(texto_[i]) < 0) return false;
  // Forwards is right here, since byte i is written after digits 2i and 2i + 1 are read: "4F4B"
  // becomes "OK" with n = 2. The bytes may include NULs, so the caller must use n rather than the
  // length.
  for (int i = 0; i < len / 2; ++i)
    texto_[i] = static_cast<char>(Valor_Digito_Hex(texto_[2 * i]) * 16 + Valor_Digito_Hex(texto_[2 * i + 1]));
  if (texto_) texto_[len / 2] = 0;
  n = len / 2;
  return true;
}

DString DString::Hex(int n) const {
  if (n < 0) n = Longitud();
  DString r;
  if (n == 0) {
    r.Reserva(0);
    return r;
  }
  r.Reserva(2 * n);
  if (texto_) {
    // Copies no more than the block holds; the new block is zeroed, so bytes beyond that come out
    // as "00".
    int cuantos = n < Cab()->capacidad + 2 ? n : Cab()->capacidad + 2;
    std::memcpy(r.texto_, texto_, static_cast<size_t>(cuantos));
  }
  r.A_Hex(n);
  return r;
}

bool DString::Es_Numero() const {
  // An empty text counts as a number, while a sign or a decimal point does not.
  for (const char* t = Texto(); *t; ++t)
    if (!Es_Digito(*t)) return false;
  return true;
}

bool Es_Digito(char c) { return c >= '0' && c <= '9'; }

void Rellena_Memoria(void* buffer, int n, int valor) {
  // The count is tested before the conversion to size_t, where a negative one would become huge.
  if (buffer && n > 0) std::memset(buffer, valor, static_cast<size_t>(n));
}

void Pon_A_Cero(void* buffer, int n) { Rellena_Memoria(buffer, n, 0); }

// Declared in Errores_qor.h.
void Lanza_Error_Texto(const DString& texto) { throw DString(texto); }
