#include "Xml_qor.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "Bloques_breves.h"
#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Guardado_seguro.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_text.h"

// ---------------------------------------------------------------------------------------
// Nodes

namespace {

// Deletes a child list and everything under it without recursion, so that a very
// deep tree cannot exhaust the stack.
void Borra_Arbol(TItemsGPX* lista) {
  if (lista == nullptr) return;
  TLoteBloquesBreves lote;
  // Depth first and in document order, which is the order the blocks were
  // taken in: the deletion walks memory forwards, as the reading did.
  struct Marco {
    TItemsGPX* lista;
    int32_t siguiente;
  };
  std::vector<Marco> pila{{lista, 0}};
  while (!pila.empty()) {
    Marco& m = pila.back();
    if (m.siguiente == m.lista->Num()) {
      TItemsGPX::Libera(m.lista);
      pila.pop_back();
      continue;
    }
    TItemXML* h = (*m.lista)[m.siguiente++];
    if (h == nullptr) continue;
    TItemsGPX* hijos = h->Suelta_Hijos();
    delete h;
    if (hijos != nullptr) pila.push_back({hijos, 0});
  }
}

bool Es_Blanco(char c) {
  // One test for the four: a byte up to the space whose bit is in the mask.
  constexpr uint64_t kBlancos = (1ull << ' ') | (1ull << '\t') | (1ull << '\r') | (1ull << '\n');
  const auto u = uint8_t(c);
  return u <= ' ' && ((kBlancos >> u) & 1) != 0;
}

// The characters a name ends at, and "?", which may end it.
constexpr auto kFin_Nombre = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view(" \t\r\n/><=\"'?")) t[c] = true;
  return t;
}();

// No blank or control character, no "&" and no byte above ASCII in [a, b):
// the text is stored as it lies, without collapsing, decoding or converting.
// Eight bytes at a time; nearly every value of a track is such a text.
bool Es_Texto_Llano(const char* a, const char* b) {
  constexpr uint64_t kUnos = 0x0101010101010101ull;
  constexpr uint64_t kAltos = 0x8080808080808080ull;
  uint64_t malo = 0;
  for (; b - a >= 8; a += 8) {
    uint64_t w;
    std::memcpy(&w, a, 8);
    const uint64_t amp = w ^ (kUnos * '&');
    // A byte below 0x21, a byte equal to "&", a byte with its high bit set.
    malo |= ((w - kUnos * 0x21) & ~w) | ((amp - kUnos) & ~amp) | w;
    if (malo & kAltos) return false;
  }
  for (; a < b; ++a) {
    const auto c = uint8_t(*a);
    if (c <= 0x20 || c == '&' || c >= 0x80) return false;
  }
  return true;
}

bool Es_Ascii(std::string_view s) {
  const char* p = s.data();
  size_t n = s.size();
  // Eight bytes at a time: nearly every text of a document is ASCII.
  uint64_t alto = 0;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    alto |= w;
  }
  for (; n > 0; ++p, --n) alto |= uint8_t(*p);
  return (alto & 0x8080808080808080ull) == 0;
}

// d's text is n, without measuring all of a longer d.
bool Mismo_Nombre(const DString& d, std::string_view n) {
  const char* t = d.Texto();
  return ::strnlen(t, n.size() + 1) == n.size() && std::memcmp(t, n.data(), n.size()) == 0;
}

// The text as UTF-8: unchanged when valid, else decoded from Windows-1252.
std::string_view Como_UTF8(std::string_view s, std::string& almacen) {
  if (Es_Ascii(s) || plat::Is_Valid_UTF8(s)) return s;
  almacen = plat::Win1252_To_UTF8(s);
  return almacen;
}

bool Es_Letra_Referencia(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' ||
         c == '_' || c == '-' || c == '.' || c == ':';
}

// A numeric reference's text after "&#": decimal or "x" hexadecimal digits.
bool Valor_Numerico(std::string_view d, char32_t& cp) {
  int base = 10;
  if (!d.empty() && (d[0] == 'x' || d[0] == 'X')) {
    base = 16;
    d.remove_prefix(1);
  }
  if (d.empty() || d.size() > 8) return false;
  uint32_t v = 0;
  for (char c : d) {
    int x;
    if (c >= '0' && c <= '9')
      x = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      x = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      x = c - 'A' + 10;
    else
      return false;
    v = v * uint32_t(base) + uint32_t(x);
  }
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  cp = v;
  return true;
}

// Decodes the entities of s onto out. A well-formed reference ("&name;") to one of
// the five predefined entities or to a code point becomes that character; another
// name becomes one space. An ampersand that starts no reference stays as it is.
void Decodifica_Entidades(std::string_view s, std::string& out) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t amp = s.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(s.data() + i, s.size() - i);
      return;
    }
    out.append(s.data() + i, amp - i);
    size_t j = amp + 1;
    while (j < s.size() && j - amp <= 32 && Es_Letra_Referencia(s[j])) ++j;
    if (j >= s.size() || s[j] != ';' || j == amp + 1) {
      out.push_back('&');
      i = amp + 1;
      continue;
    }
    const std::string_view nombre = s.substr(amp + 1, j - amp - 1);
    i = j + 1;
    if (nombre == "lt")
      out.push_back('<');
    else if (nombre == "gt")
      out.push_back('>');
    else if (nombre == "amp")
      out.push_back('&');
    else if (nombre == "apos")
      out.push_back('\'');
    else if (nombre == "quot")
      out.push_back('"');
    else if (nombre[0] == '#') {
      char32_t cp;
      if (Valor_Numerico(nombre.substr(1), cp))
        plat::Append_UTF8(out, cp);
      else
        out.append(s.data() + amp, j + 1 - amp);
    } else {
      out.push_back(' ');
    }
  }
}

void Escapa(std::string_view s, std::string& out) {
  for (char c : s) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
}

bool Necesita_Escape(std::string_view s) {
  for (char c : s)
    if (c == '"' || c == '&' || c == '\'' || c == '<' || c == '>') return true;
  return false;
}

void Asigna(DString& d, std::string_view s) {
  if (s.empty())
    d.Vacia();
  else
    d.Asigna_N(s.data(), static_cast<int>(s.size()));
}

// The texts of a tree being read live and die with it.
void Asigna_Leido(DString& d, std::string_view s) {
  if (s.empty())
    d.Vacia();
  else
    d.Asigna_Breve(s.data(), static_cast<int>(s.size()));
}

// A document names its elements and attributes with a few names, millions
// of times over: every node holds the one shared copy.
void Asigna_Nombre_Leido(DString& d, std::string_view s) {
  if (s.empty())
    d.Vacia();
  else
    d.Asigna_Compartido(s);
}

void Asigna_Codificado(DString& d, std::string_view texto, void (*asigna)(DString&, std::string_view)) {
  std::string almacen;
  std::string_view v = Como_UTF8(texto, almacen);
  if (v.find('&') == std::string_view::npos) {
    asigna(d, v);
    return;
  }
  std::string out;
  Decodifica_Entidades(v, out);
  asigna(d, out);
}

}  // namespace

namespace {

void* Toma(size_t n) { return n <= kMaximo_Bloque_Breve ? Toma_Bloque_Breve(n) : ::operator new(n); }

void Deja(void* p, size_t n) noexcept {
  if (n <= kMaximo_Bloque_Breve)
    Deja_Bloque_Breve(p);
  else
    ::operator delete(p);
}

}  // namespace

void* TItemXML::operator new(size_t n) { return Toma(n); }
void TItemXML::operator delete(void* p, size_t n) noexcept { Deja(p, n); }

namespace {
size_t Bytes_Lista(int32_t capacidad) { return sizeof(TItemsGPX) + size_t(capacidad) * sizeof(TItemXML*); }
}  // namespace

TItemsGPX* TItemsGPX::Nueva(int32_t capacidad) {
  if (capacidad < 1) capacidad = 1;
  auto* l = new (Toma(Bytes_Lista(capacidad))) TItemsGPX;
  l->capacidad_ = capacidad;
  return l;
}

void TItemsGPX::Libera(TItemsGPX* lista) noexcept {
  if (lista != nullptr) Deja(lista, Bytes_Lista(lista->capacidad_));
}

TItemsGPX* TItemsGPX::Con(TItemXML* const* hijos, int32_t n) {
  TItemsGPX* l = Nueva(n);
  std::memcpy(l->Ranuras(), hijos, size_t(n) * sizeof(TItemXML*));
  l->num_ = n;
  return l;
}

int32_t TItemsGPX::Anade(TItemsGPX*& lista, TItemXML* hijo) {
  if (lista == nullptr) {
    lista = Nueva(4);
  } else if (lista->num_ == lista->capacidad_) {
    if (lista->capacidad_ > INT32_MAX / 2) throw std::bad_alloc();
    TItemsGPX* mayor = Nueva(lista->capacidad_ * 2);
    std::memcpy(mayor->Ranuras(), lista->Ranuras(), size_t(lista->num_) * sizeof(TItemXML*));
    mayor->num_ = lista->num_;
    Libera(lista);
    lista = mayor;
  }
  lista->Ranuras()[lista->num_] = hijo;
  return lista->num_++;
}

static_assert(sizeof(TItemXML) == 3 * sizeof(void*), "a node is three words");
static_assert(alignof(TItemsGPX) > 2, "the node's flags live in the list's low address bits");

TItemXML::~TItemXML() { Borra_Arbol(Lista()); }

void TItemXML::Vacia() {
  Borra_Arbol(Suelta_Hijos());
  Nombre.Vacia();
  hijos_ = kAtributo;
}

int32_t TItemXML::Anade_Hijo(TItemXML* hijo) {
  TItemsGPX* l = Lista();
  const int32_t i = TItemsGPX::Anade(l, hijo);
  Pon_Lista(l);
  return i;
}

void TItemXML::Anade_Hijos(TItemXML* const* hijos, int32_t n) {
  if (n <= 0) return;
  if (Lista() == nullptr) {
    Pon_Lista(TItemsGPX::Con(hijos, n));
    return;
  }
  for (int32_t i = 0; i < n; ++i) Anade_Hijo(hijos[i]);
}

int32_t TItemXML::Anade_Hijo_Valor(const char* nombre, const char* valor, bool atributo) {
  auto* h = new TItemXML(nombre);
  h->Valor = valor;
  h->Pon_Atributo(atributo);
  return Anade_Hijo(h);
}

TItemXML* TItemXML::Nuevo_Hijo(const char* nombre) {
  auto* h = new TItemXML(nombre);
  Anade_Hijo(h);
  return h;
}

int32_t TItemXML::Num_Hijos() const {
  const TItemsGPX* l = Lista();
  return l ? l->Num() : 0;
}

bool TItemXML::Existe_Hijo(int32_t i) const { return Hijo(i) != nullptr; }

TItemXML* TItemXML::Hijo(int32_t i) const {
  const TItemsGPX* l = Lista();
  return l != nullptr && i >= 0 && i < l->Num() ? (*l)[i] : nullptr;
}

TItemXML* TItemXML::Busca(const char* nombre) {
  std::vector<TItemXML*> pila{this};
  while (!pila.empty()) {
    TItemXML* n = pila.back();
    pila.pop_back();
    if (n->Nombre == nombre) return n;
    for (int32_t i = n->Num_Hijos() - 1; i >= 0; --i) pila.push_back(n->Hijo(i));
  }
  return nullptr;
}

DString TItemXML::Valor_Hijo(const char* nombre) const {
  for (int32_t i = 0; i < Num_Hijos(); ++i) {
    const TItemXML* h = Hijo(i);
    if (h != nullptr && h->Nombre == nombre) return h->Valor;
  }
  return DString();
}

DString TItemXML::Valor_Codificado() const {
  std::string almacen;
  std::string_view v = Como_UTF8(Valor.Vista(), almacen);
  if (!Necesita_Escape(v)) return DString(v);
  std::string out;
  Escapa(v, out);
  return DString(std::string_view(out));
}

void TItemXML::Asigna_Valor_Codificado(std::string_view texto) { Asigna_Codificado(Valor, texto, Asigna); }

void A_UTF8(DString& texto) {
  std::string almacen;
  std::string_view v = Como_UTF8(texto.Vista(), almacen);
  if (v.data() != texto.Texto()) texto = v;
}

void De_UTF8(DString& texto) { A_UTF8(texto); }

// ---------------------------------------------------------------------------------------
// Writer

namespace {

void Sangra(std::string& out, int profundidad) { out.append(size_t(profundidad) * 2, ' '); }

void Anade_Codificado(std::string& out, const DString& valor) {
  std::string almacen;
  std::string_view v = Como_UTF8(valor.Vista(), almacen);
  if (Necesita_Escape(v))
    Escapa(v, out);
  else
    out.append(v);
}

// The start tag with its attributes; true when the node's element part follows
// (false: it was closed with "/>").
bool Escribe_Inicio(std::string& out, const TItemXML& n, int profundidad, bool& hay_elementos) {
  Sangra(out, profundidad);
  out.push_back('<');
  out.append(n.Nombre.Vista());
  int atributos = 0;
  hay_elementos = false;
  for (int32_t i = 0; i < n.Num_Hijos(); ++i) {
    const TItemXML* h = n.Hijo(i);
    if (h == nullptr) continue;
    if (h->Es_Atributo()) {
      out.push_back(' ');
      out.append(h->Nombre.Vista());
      out.append("=\"");
      Anade_Codificado(out, h->Valor);
      out.push_back('"');
      ++atributos;
    } else {
      hay_elementos = true;
    }
  }
  if (!hay_elementos && atributos > 0 && n.Valor.Es_Vacia()) {
    out.append("/>\r\n");
    return false;
  }
  out.push_back('>');
  Anade_Codificado(out, n.Valor);
  if (hay_elementos) out.append("\r\n");
  return true;
}

void Escribe_Cierre(std::string& out, const TItemXML& n, int profundidad, bool hay_elementos) {
  if (hay_elementos) Sangra(out, profundidad);
  out.append("</");
  out.append(n.Nombre.Vista());
  out.append(">\r\n");
}

}  // namespace

namespace {

// Writes the subtree onto out; with a file, out is emptied into it whenever it
// holds more than a megabyte, so big trees need no copy of their whole text.
bool Escribe_Arbol(std::string& out, const TItemXML& item, int profundidad, TFicheroQOR* f) {
  constexpr size_t kTrozo = 1u << 20;
  bool ok = true;
  auto vacia = [&] {
    if (f != nullptr && out.size() >= kTrozo) {
      ok = f->Graba_Bytes(out.data(), int64_t(out.size())) && ok;
      out.clear();
    }
  };
  struct Marco {
    const TItemXML* nodo;
    int profundidad;
    int32_t siguiente;
    bool hay_elementos;
  };
  std::vector<Marco> pila;
  bool hay;
  if (Escribe_Inicio(out, item, profundidad, hay)) pila.push_back({&item, profundidad, 0, hay});
  while (!pila.empty()) {
    vacia();
    Marco& m = pila.back();
    const TItemXML* hijo = nullptr;
    while (m.siguiente < m.nodo->Num_Hijos()) {
      const TItemXML* h = m.nodo->Hijo(m.siguiente++);
      if (h != nullptr && !h->Es_Atributo()) {
        hijo = h;
        break;
      }
    }
    if (hijo == nullptr) {
      Escribe_Cierre(out, *m.nodo, m.profundidad, m.hay_elementos);
      pila.pop_back();
      continue;
    }
    const int p = m.profundidad + 1;
    if (Escribe_Inicio(out, *hijo, p, hay)) pila.push_back({hijo, p, 0, hay});
  }
  if (f != nullptr && !out.empty()) {
    ok = f->Graba_Bytes(out.data(), int64_t(out.size())) && ok;
    out.clear();
  }
  return ok;
}

}  // namespace

void TEstadoXML::Escribe_Item(std::string& out, const TItemXML& item, int profundidad) {
  Escribe_Arbol(out, item, profundidad, nullptr);
}

std::string TEstadoXML::Texto_Documento(const TItemXML& raiz) {
  std::string out(kDeclaracion);
  out.append("\r\n");
  Escribe_Item(out, raiz, 0);
  return out;
}

// ---------------------------------------------------------------------------------------
// Reader

namespace {

class Lector {
 public:
  using Progreso = bool (*)(void* dato, int64_t posicion);

  Lector(std::string_view texto, DString& error)
      : ini_(texto.data()), p_(ini_), fin_(ini_ + texto.size()), error_(error) {}
  ~Lector() { Descarta(0); }
  Lector(const Lector&) = delete;
  Lector& operator=(const Lector&) = delete;

  void Pon_Progreso(Progreso f, void* dato) {
    progreso_ = f;
    dato_progreso_ = dato;
  }

  // Byte-order mark, XML declaration.
  bool Salta_Cabecera() {
    if (fin_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    Salta_Blancos();
    if (fin_ - p_ >= 6 && std::memcmp(p_, "<?xml", 5) == 0 && (Es_Blanco(p_[5]) || p_[5] == '?')) {
      const char* q = Busca("?>", p_ + 5);
      if (q == nullptr) return Falla("EOF");
      p_ = q + 2;
    }
    return true;
  }

  // Leading processing instructions are read and dropped; the first element
  // lands in raiz.
  bool Lee_Documento(TItemXML& raiz) { return Lee_Raiz(raiz, true); }

  // One element (after any comments) into nodo; a processing instruction counts.
  bool Lee_Elemento(TItemXML& nodo) { return Lee_Raiz(nodo, false); }

  int64_t Consumidos() const { return p_ - ini_; }

 private:
  enum Tipo { kTexto, kCdata, kMenor, kInstruccion };
  enum { kError, kAbierto, kCompleto };
  struct Token {
    Tipo tipo = kTexto;
    std::string_view texto;
    bool blancos_antes = false;
    bool llano = false;  // texto as it lies, see Es_Texto_Llano
  };

  bool Falla(const char* texto) {
    error_ = texto;
    return false;
  }

  void Salta_Blancos() {
    constexpr uint64_t kEspacios = 0x2020202020202020ull;
    while (p_ < fin_ && Es_Blanco(*p_)) {
      ++p_;
      // Indentation comes in runs of spaces: eight at a time.
      while (fin_ - p_ >= 8) {
        uint64_t w;
        std::memcpy(&w, p_, 8);
        if (w != kEspacios) break;
        p_ += 8;
      }
    }
  }

  const char* Busca(const char* patron, const char* desde) const {
    const size_t n = std::strlen(patron);
    const char* q = desde;
    while (q < fin_) {
      q = static_cast<const char*>(std::memchr(q, patron[0], size_t(fin_ - q)));
      if (q == nullptr || size_t(fin_ - q) < n) return nullptr;
      if (std::memcmp(q, patron, n) == 0) return q;
      ++q;
    }
    return nullptr;
  }

  bool Comprueba_Progreso() {
    if (progreso_ != nullptr && !progreso_(dato_progreso_, p_ - ini_)) return Falla("Canceled!");
    return true;
  }

  // Skips "<!" sections other than CDATA; p_ is just after "<!".
  bool Salta_Seccion() {
    if (fin_ - p_ >= 2 && p_[0] == '-' && p_[1] == '-') {
      const char* q = Busca("-->", p_ + 2);
      if (q == nullptr) return Falla("EOF");
      p_ = q + 3;
      return true;
    }
    // DOCTYPE and the like: up to the ">" outside quotes and the internal subset.
    int corchetes = 0;
    char comilla = 0;
    for (; p_ < fin_; ++p_) {
      const char c = *p_;
      if (comilla) {
        if (c == comilla) comilla = 0;
      } else if (c == '"' || c == '\'') {
        comilla = c;
      } else if (c == '[') {
        ++corchetes;
      } else if (c == ']') {
        if (corchetes > 0) --corchetes;
      } else if (c == '>' && corchetes == 0) {
        ++p_;
        return true;
      }
    }
    return Falla("EOF");
  }

  // The next item of element content: text (blanks collapsed), a CDATA section,
  // "<" or "<?". Comments and other "<!" sections are dropped.
  bool Siguiente_Contenido(Token& t) {
    for (;;) {
      if (!Comprueba_Progreso()) return false;
      const char* antes = p_;
      Salta_Blancos();
      t.blancos_antes = p_ != antes;
      if (p_ >= fin_) return Falla("EOF");
      if (*p_ != '<') {
        const char* q = static_cast<const char*>(std::memchr(p_, '<', size_t(fin_ - p_)));
        if (q == nullptr) {
          p_ = fin_;
          return Falla("EOF");
        }
        t.tipo = kTexto;
        t.llano = Es_Texto_Llano(p_, q);
        t.texto = t.llano ? std::string_view(p_, size_t(q - p_)) : Colapsa(p_, q);
        p_ = q;
        return true;
      }
      ++p_;
      Salta_Blancos();
      if (p_ >= fin_) return Falla("EOF");
      if (*p_ == '!') {
        ++p_;
        if (fin_ - p_ >= 7 && std::memcmp(p_, "[CDATA[", 7) == 0) {
          const char* q = Busca("]]>", p_ + 7);
          if (q == nullptr) return Falla("EOF");
          t.tipo = kCdata;
          t.texto = std::string_view(p_ + 7, size_t(q - p_ - 7));
          p_ = q + 3;
          return true;
        }
        if (!Salta_Seccion()) return false;
        continue;
      }
      if (*p_ == '?') {
        ++p_;
        t.tipo = kInstruccion;
        return true;
      }
      t.tipo = kMenor;
      return true;
    }
  }

  // The characters [a, b) with every run of blanks made one space.
  std::string_view Colapsa(const char* a, const char* b) {
    const char* q = a;
    for (; q < b; ++q) {
      const char c = *q;
      if (c == '\t' || c == '\r' || c == '\n' || (c == ' ' && q + 1 < b && Es_Blanco(q[1]))) break;
    }
    if (q == b) return std::string_view(a, size_t(b - a));
    colapsado_.assign(a, size_t(q - a));
    while (q < b) {
      if (Es_Blanco(*q)) {
        colapsado_.push_back(' ');
        while (q < b && Es_Blanco(*q)) ++q;
      } else {
        colapsado_.push_back(*q++);
      }
    }
    return colapsado_;
  }

  // "?" then blanks then ">" at p_: consumes it.
  bool Fin_Instruccion() {
    const char* q = p_ + 1;
    while (q < fin_ && Es_Blanco(*q)) ++q;
    if (q < fin_ && *q == '>') {
      p_ = q + 1;
      return true;
    }
    return false;
  }

  std::string_view Lee_Nombre() {
    const char* a = p_;
    for (;;) {
      while (p_ < fin_ && !kFin_Nombre[uint8_t(*p_)]) ++p_;
      if (p_ >= fin_ || *p_ != '?') break;
      // "?" ends a name only before ">" (blanks between).
      const char* q = p_ + 1;
      while (q < fin_ && Es_Blanco(*q)) ++q;
      if (q < fin_ && *q == '>') break;
      ++p_;
    }
    return std::string_view(a, size_t(p_ - a));
  }

  // The start tag after "<" or "<?": the name, and the attributes as pending
  // children.
  int Lee_Inicio(TItemXML& nodo, bool instruccion) {
    nodo.Pon_Instruccion(instruccion);
    Salta_Blancos();
    if (p_ >= fin_) return Falla("EOF"), kError;
    const char c = *p_;
    if (c == '/' || c == '>' || c == '"' || c == '\'' || c == '<' || c == '=' ||
        (c == '?' && Fin_Instruccion()))
      return Falla("Err1"), kError;
    Asigna_Nombre_Leido(nodo.Nombre, Lee_Nombre());
    for (;;) {
      if (!Comprueba_Progreso()) return kError;
      Salta_Blancos();
      if (p_ >= fin_) return Falla("EOF"), kError;
      const char d = *p_;
      if (d == '/') {
        ++p_;
        Salta_Blancos();
        if (p_ >= fin_) return Falla("EOF"), kError;
        if (*p_ != '>') return Falla("Err2"), kError;
        ++p_;
        return kCompleto;
      }
      if (d == '>') {
        ++p_;
        return instruccion ? kCompleto : kAbierto;
      }
      if (d == '?' && Fin_Instruccion()) return instruccion ? kCompleto : kAbierto;
      // An attribute: name = "value" (either quote).
      std::string_view nombre = Lee_Nombre();
      if (nombre.empty()) return Falla("Err7"), kError;
      Salta_Blancos();
      if (p_ >= fin_) return Falla("EOF"), kError;
      if (*p_ != '=') return Falla("Err7"), kError;
      ++p_;
      Salta_Blancos();
      if (p_ >= fin_) return Falla("EOF"), kError;
      const char q = *p_;
      if (q != '"' && q != '\'') return Falla("Err8"), kError;
      const char* cierre = static_cast<const char*>(std::memchr(p_ + 1, q, size_t(fin_ - p_ - 1)));
      if (cierre == nullptr) {
        p_ = fin_;
        return Falla("EOF"), kError;
      }
      auto* a = new TItemXML();
      pendientes_.push_back(a);
      Asigna_Nombre_Leido(a->Nombre, nombre);
      if (Es_Texto_Llano(p_ + 1, cierre))
        Asigna_Leido(a->Valor, std::string_view(p_ + 1, size_t(cierre - p_ - 1)));
      else
        Asigna_Codificado(a->Valor, Colapsa(p_ + 1, cierre), Asigna_Leido);
      p_ = cierre + 1;
    }
  }

  // Children are gathered in pendientes_ while their parent is open and then
  // moved into a list of exactly their number, which keeps big trees small.
  struct Abierto {
    TItemXML* nodo;
    size_t desde;
  };

  void Cierra(const Abierto& a) {
    const size_t n = pendientes_.size() - a.desde;
    if (n > 0) a.nodo->Anade_Hijos(pendientes_.data() + a.desde, int32_t(n));
    pendientes_.resize(a.desde);
  }

  void Descarta(size_t desde) {
    for (size_t i = desde; i < pendientes_.size(); ++i) delete pendientes_[i];
    pendientes_.resize(desde);
  }

  // On failure every open element keeps what was read.
  bool Falla_Abiertos(std::vector<Abierto>& abiertos) {
    while (!abiertos.empty()) {
      Cierra(abiertos.back());
      abiertos.pop_back();
    }
    return false;
  }

  bool Lee_Raiz(TItemXML& raiz, bool salta_instrucciones) {
    pendientes_.clear();
    for (;;) {
      raiz.Vacia();
      raiz.Valor.Vacia();
      Token t;
      if (!Siguiente_Contenido(t)) return false;
      if (t.tipo == kTexto || t.tipo == kCdata) {
        // Text where the root element should start.
        Token otro;
        if (!Siguiente_Contenido(otro)) return false;
        return Falla("Err6");
      }
      const bool pi = t.tipo == kInstruccion;
      std::vector<Abierto> abiertos{{&raiz, 0}};
      const int r = Lee_Inicio(raiz, pi);
      if (r == kError) return Falla_Abiertos(abiertos);
      if (pi && salta_instrucciones) {
        Descarta(0);
        continue;
      }
      if (r == kCompleto) {
        Cierra(abiertos.back());
        return true;
      }
      return Lee_Contenido(abiertos);
    }
  }

  // Content of the open elements up to the closing tag of the first, children
  // included.
  bool Lee_Contenido(std::vector<Abierto>& abiertos) {
    while (!abiertos.empty()) {
      TItemXML& actual = *abiertos.back().nodo;
      Token t;
      if (!Siguiente_Contenido(t)) return Falla_Abiertos(abiertos);
      switch (t.tipo) {
        case kTexto:
          Anade_Texto(actual, t, true);
          break;
        case kCdata:
          Anade_Texto(actual, t, false);
          break;
        case kInstruccion: {
          TItemXML descartada;
          const size_t desde = pendientes_.size();
          const int r = Lee_Inicio(descartada, true);
          Descarta(desde);
          if (r == kError) return Falla_Abiertos(abiertos);
          break;
        }
        case kMenor: {
          Salta_Blancos();
          if (p_ >= fin_) return Falla("EOF"), Falla_Abiertos(abiertos);
          if (*p_ == '/') {
            ++p_;
            Salta_Blancos();
            std::string_view nombre = Lee_Nombre();
            if (!Mismo_Nombre(actual.Nombre, nombre)) return Falla("Err4"), Falla_Abiertos(abiertos);
            Salta_Blancos();
            if (p_ >= fin_) return Falla("EOF"), Falla_Abiertos(abiertos);
            if (*p_ != '>') return Falla("Err5"), Falla_Abiertos(abiertos);
            ++p_;
            Cierra(abiertos.back());
            abiertos.pop_back();
            break;
          }
          auto* hijo = new TItemXML();
          pendientes_.push_back(hijo);
          abiertos.push_back({hijo, pendientes_.size()});
          const int r = Lee_Inicio(*hijo, false);
          if (r == kError) return Falla_Abiertos(abiertos);
          if (r == kCompleto) {
            Cierra(abiertos.back());
            abiertos.pop_back();
          }
          break;
        }
      }
    }
    return true;
  }

  // Text split by comments, CDATA sections or child elements is joined; blanks
  // between the pieces count as one space.
  void Anade_Texto(TItemXML& nodo, const Token& t, bool decodifica) {
    if (t.llano && nodo.Valor.Es_Vacia()) {
      Asigna_Leido(nodo.Valor, t.texto);
      return;
    }
    std::string almacen;
    std::string_view v = Como_UTF8(t.texto, almacen);
    if (nodo.Valor.Es_Vacia() && (!decodifica || v.find('&') == std::string_view::npos)) {
      Asigna_Leido(nodo.Valor, v);
      return;
    }
    std::string junto(nodo.Valor.Vista());
    if (t.blancos_antes && !junto.empty() && junto.back() != ' ') junto.push_back(' ');
    if (decodifica)
      Decodifica_Entidades(v, junto);
    else
      junto.append(v);
    Asigna_Leido(nodo.Valor, junto);
  }

  const char* ini_;
  const char* p_;
  const char* fin_;
  DString& error_;
  std::string colapsado_;
  Progreso progreso_ = nullptr;
  void* dato_progreso_ = nullptr;
  std::vector<TItemXML*> pendientes_;
};

}  // namespace

bool TEstadoXML::Lee_Texto(std::string_view texto, TItemXML& raiz, DString& error) {
  Lector l(texto, error);
  if (!l.Salta_Cabecera()) return false;
  return l.Lee_Documento(raiz);
}

// ---------------------------------------------------------------------------------------
// Files

namespace {

std::string g_texto_abrir = "Cannot open file %s";
std::string g_texto_crear = "Cannot create file %s";

// The language text with its "%s" replaced by the file name; nothing else in the
// text is taken as a conversion.
DString Con_Nombre(const std::string& formato, const char* nombre) {
  std::string t = formato;
  const size_t i = t.find("%s");
  if (i != std::string::npos) t.replace(i, 2, nombre ? nombre : "");
  return DString(std::string_view(t));
}

struct Progreso_Monitor {
  TMonitorProc* monitor;
  int escala;  // positions are shifted right by this many bits to fit 32 bits
};

bool Avisa_Monitor(void* dato, int64_t posicion) {
  auto* p = static_cast<Progreso_Monitor*>(dato);
  p->monitor->Posicion = static_cast<int32_t>(posicion >> p->escala);
  return !p->monitor->Cancelado();
}

// The bytes from the current position to the end of the file.
// The first piece a file's element is looked for in.
constexpr int64_t kTrozo_Item = 512;

bool Lee_Resto(TFicheroQOR& f, std::string& out) {
  const int64_t n = f.Tamano64() - f.Posicion64();
  if (n <= 0) {
    out.clear();
    return true;
  }
  out.resize(size_t(n));
  return f.Lee_Bytes(out.data(), n);
}

// A whole regular file mapped read-only; an empty view when it cannot be
// (empty file, a pipe, no room), and the caller reads it instead.
class Vista_Fichero {
 public:
  Vista_Fichero(const std::string& ruta, int64_t tamano) {
    if (tamano <= 0 || uint64_t(tamano) > SIZE_MAX / 2) return;
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == tamano) {
      void* m = ::mmap(nullptr, size_t(tamano), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (m != MAP_FAILED) {
        ::madvise(m, size_t(tamano), MADV_SEQUENTIAL);
        datos_ = static_cast<const char*>(m);
        tamano_ = size_t(tamano);
      }
    }
    ::close(fd);
  }
  ~Vista_Fichero() {
    if (datos_) ::munmap(const_cast<char*>(datos_), tamano_);
  }
  Vista_Fichero(const Vista_Fichero&) = delete;
  Vista_Fichero& operator=(const Vista_Fichero&) = delete;
  std::string_view Vista() const { return {datos_, tamano_}; }

 private:
  const char* datos_ = nullptr;
  size_t tamano_ = 0;
};

}  // namespace

void TEstadoXML::Pon_Textos_Error(const char* abrir, const char* crear) {
  if (abrir) g_texto_abrir = abrir;
  if (crear) g_texto_crear = crear;
}

bool TEstadoXML::Lee_Fichero(const char* nombre, TItemXML& raiz, DString& error, TMonitorProc* monitor) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = Con_Nombre(g_texto_abrir, nombre);
    return false;
  }
  // The file's pages mapped as they lie in the page cache: a copy into a
  // fresh buffer costs the kernel a cleared page per page read, which is as
  // much as the parse of a big document.
  Vista_Fichero mapa(TStringNomFitx(nombre).Ruta_Disco(), f.Tamano64());
  std::string copia;
  if (!mapa.Vista().data() && !Lee_Resto(f, copia)) {
    error = Con_Nombre(g_texto_abrir, nombre);
    return false;
  }
  f.Cierra();
  const std::string_view texto = mapa.Vista().data() ? mapa.Vista() : std::string_view(copia);
  // A tree takes some 2.3 times the bytes of its text (GPX tracks, measured);
  // the room for twice them is made ready on other cores while this one
  // parses, and the rest is taken as it comes. Small files are not worth the
  // threads.
  std::optional<TPreparaBloquesBreves> prepara;
  if (texto.size() >= (size_t(8) << 20)) prepara.emplace(texto.size() * 2);
  Monitor = monitor;
  Lector l(texto, error);
  Progreso_Monitor pm{monitor, 0};
  if (monitor != nullptr) {
    while ((int64_t(texto.size()) >> pm.escala) > INT32_MAX) ++pm.escala;
    monitor->Inicia(static_cast<int32_t>(int64_t(texto.size()) >> pm.escala));
    l.Pon_Progreso(Avisa_Monitor, &pm);
  }
  if (!l.Salta_Cabecera()) return false;
  return l.Lee_Documento(raiz);
}

bool TEstadoXML::Graba_Fichero(const char* nombre, const TItemXML& raiz, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Con_Nombre(g_texto_crear, nombre);
    return false;
  }
  f.Pon_Separador_Salida(0);
  std::string texto(kDeclaracion);
  texto.append("\r\n");
  const bool escrito = Escribe_Arbol(texto, raiz, 0, &f);
  // Only a file that was written whole replaces the old one.
  if (!escrito) f.Marca_Error_Escritura();
  if (!f.Cierra() || !escrito) {
    // The file was made: what failed is the writing, as the system says.
    error = Texto_Fallo_Grabar(f, nombre, g_texto_crear.c_str());
    return false;
  }
  return true;
}

bool TEstadoXML::Lee_Item(TFicheroQOR& f, TItemXML& item, DString& error) {
  const int64_t inicio = f.Posicion64();
  const int64_t resto = std::max<int64_t>(f.Tamano64() - inicio, 0);
  // A memory stream is read where it lies.
  if (auto* m = dynamic_cast<TFicheroQORdatos*>(&f); m != nullptr && m->Datos() != nullptr) {
    Lector l(std::string_view(m->Datos() + inicio, size_t(resto)), error);
    const bool ok = l.Lee_Elemento(item);
    f.Posiciona64(inicio + l.Consumidos());
    return ok;
  }
  // A file is read in pieces that double until the element is whole in one:
  // element after element then costs what the elements take, not the whole
  // rest of the file each time. Only the piece that reaches the end of the
  // file reports its error.
  std::string texto;
  for (int64_t trozo = kTrozo_Item;; trozo *= 2) {
    const int64_t n = std::min(trozo, resto);
    const int64_t ya = int64_t(texto.size());
    texto.resize(size_t(n));
    if (n > ya && !f.Lee_Bytes(texto.data() + ya, n - ya)) {
      error = "EOF";
      return false;
    }
    const bool ultimo = n == resto;
    DString error_trozo;
    Lector l(texto, ultimo ? error : error_trozo);
    const bool ok = l.Lee_Elemento(item);
    if (ok || ultimo) {
      f.Posiciona64(inicio + l.Consumidos());
      return ok;
    }
  }
}

bool TEstadoXML::Graba_Item(TFicheroQOR& f, const TItemXML& item, int profundidad) {
  std::string texto;
  return Escribe_Arbol(texto, item, profundidad, &f);
}
