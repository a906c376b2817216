#pragma once
// The system's string. One pointer wide: null for a string that never held text
// (read everywhere as the empty text), otherwise the first character of a heap
// block that this string owns alone, or of a shared text (Asigna_Compartido)
// that it copies before any change. The block starts with a small header
// (decimals, capacity) in front of the characters; the length is not stored.
//
// The decimals of a string govern how floating-point numbers appended to it are
// written (1 for a new string; negative = the C library's default of 6).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The shared empty text that null pointers read as.
extern const char Cadena_Vacia[1];

// A read-only view of characters owned elsewhere (a word of a split line ...).
class CDString {
 public:
  CDString() = default;
  explicit CDString(const char* texto) : texto_(const_cast<char*>(texto)) {}

  // The characters, or the shared empty text when the pointer is null.
  const char* Texto() const { return texto_ ? texto_ : Cadena_Vacia; }
  std::string_view Vista() const { return std::string_view(Texto()); }

 protected:
  char* texto_ = nullptr;
};

class DString : public CDString {
 public:
  // Construction: a source without text gives a string without a block.
  DString() = default;
  DString(const DString& otra);
  DString(DString&& otra) noexcept { texto_ = std::exchange(otra.texto_, nullptr); }
  DString(const CDString& vista);
  // Null gives no block; "" gives an empty block.
  DString(const char* texto);
  DString(std::string_view texto);
  ~DString() { Libera(); }

  DString& operator=(const DString& otra) { return Asigna(otra); }
  DString& operator=(DString&& otra) noexcept;
  DString& operator=(const char* texto) { return Asigna_Texto(texto); }
  DString& operator=(std::string_view texto) { return Asigna_AnsiString(texto); }

  // Storage and access.
  void Libera();
  const char* Texto() const { return texto_ ? texto_ : Cadena_Vacia; }
  std::string_view Vista() const { return std::string_view(Texto()); }
  int Longitud() const;
  void Reserva(int n);
  char* Buffer(int n);
  char& Elem(int i);
  char Caracter(int i) const;
  char* Ultimo();
  void Vacia();
  bool Es_Vacia() const { return !texto_ || !texto_[0]; }
  void Pon_Decimales(int d);
  int Decimales() const;
  int Capacidad() const;  // 0 without a block

  // Assignment: all keep this string's decimals.
  DString& Asigna(const DString& otra);
  DString& Asigna_CDString(const CDString& vista);
  DString& Asigna_Texto(const char* texto);
  DString& Asigna_N(const char* texto, int n);
  DString& Asigna_AnsiString(std::string_view texto);
  // As Asigna_N, but a new block for a short text comes from the short-block pool:
  // for the texts of big trees that are built and deleted whole (XML).
  DString& Asigna_Breve(const char* texto, int n);
  // The one copy of the text kept for the whole program and shared by every
  // string that takes it: the few names of a tree of millions of nodes. It is
  // never freed, and a string copies it before changing it. Texts over 64
  // bytes, any once 4,096 are kept, or a string with decimals other than 1
  // take a copy of their own, as Asigna_Breve gives.
  DString& Asigna_Compartido(std::string_view texto);
  // UTF-16 text of n units (n < 0: up to its NUL) as UTF-8; null empties.
  DString& Asigna_Wide(const char16_t* texto, int n = -1);
  DString& Formatea(const char* formato, ...) __attribute__((format(printf, 2, 3)));
  void Pasa_A(DString& otra);
  DString& Asigna_Real_Digitos(double x, int digitos);
  std::string A_AnsiString() const { return std::string(Vista()); }

  // Appending.
  DString& Anade(const DString& otra);
  DString& Anade_Si_Texto(const DString& otra);
  DString& Anade_Texto(const char* texto);
  DString& Anade_Caracter(char c);
  DString& Anade_AnsiString(std::string_view texto);
  DString& Anade_Entero(int n);
  DString& Anade_Sin_Signo(unsigned int n);
  DString& Anade_Corto(int16_t n);
  DString& Anade_Largo_Sin_Signo(unsigned long n);
  DString& Anade_Byte(uint8_t n);
  DString& Anade_Largo(long n);
  DString& Anade_Real(double x);
  DString& Anade_Float(float x);

  // Comparison: null and the empty text are the same text.
  int Compara(const char* texto) const;
  int Compara(const DString& otra) const { return Compara(otra.Texto()); }
  int Compara_Sin_Mayusculas(const char* texto) const;
  int Compara_N(const char* texto, int n) const;
  bool operator==(const char* texto) const { return Compara(texto) == 0; }
  bool operator==(const DString& otra) const { return Compara(otra.Texto()) == 0; }
  bool operator==(std::string_view texto) const { return Vista() == texto; }
  bool operator!=(const char* texto) const { return Compara(texto) != 0; }
  bool operator!=(const DString& otra) const { return Compara(otra.Texto()) != 0; }
  bool Menor(const DString& otra) const { return Compara(otra.Texto()) < 0; }
  bool Mayor(const DString& otra) const { return Compara(otra.Texto()) > 0; }
  // The order the ordered containers use.
  bool operator<(const DString& otra) const { return Menor(otra); }
  bool operator>(const DString& otra) const { return Mayor(otra); }

  // Searching: a character index, -1 when nothing is found.
  int Busca_Caracter(char c) const;
  int Busca_Caracter_Desde(int inicio, char c) const;
  int Busca_Caracter_N(char c, int n) const;
  // As Busca_Caracter_Desde, never matching a byte inside a multi-byte character.
  int Busca_Caracter_MBCS(int inicio, char c) const;
  int Busca_Ultimo(char c) const;
  int Busca_Texto(const char* texto) const;
  int Busca_Palabra(const char* texto, int inicio = 0, bool palabra_entera = false,
                    bool sin_mayusculas = false) const;
  int Busca_Separador(const char* separadores) const;
  bool Busca_Parentesis(int& abre, int& cierra) const;
  int Cuenta_Caracter(char c) const;

  // Editing in place.
  int Corta_En(char c);
  bool Borra_Caracter(char c);
  bool Borra_Todos(char c);
  bool Borra_Caracteres(const char* caracteres);
  int Sustituye_Caracter(char c, char nuevo);
  int Sustituye(const char* texto, const char* nuevo, bool palabra_entera = false);
  void Inserta_Texto(const char* texto, int pos);
  void Escribe_Bytes(int pos, const void* bytes, int n);
  void Quita_Espacios();
  void Quita_Blancos();
  void Quita_Saltos();
  bool Quita_Comillas();
  bool Quita_Parentesis();
  bool Quita_Corchetes();
  const char* Quita_Ampersand();
  void Extrae_Palabra(DString& palabra);
  void Extrae_Entero(int& n);
  bool Separa_Clave_Valor(DString& clave, DString& valor) const;
  void Mayusculas();
  void Minusculas(bool todas = true);
  void Capitaliza();
  void Quita_Acentos();
  bool Cuerpo_HTML();

  // Splitting. `campos` is emptied first and receives the fields; it may be a
  // Vector<DString> or a std::vector<DString>. max_campos: -1 (no limit) or >= 1.
  template <class V>
  bool Trocea(const char* separadores, V& campos, int max_campos = -1, bool vacios = false) const;
  // Trocea without empty fields, then Quita_Espacios on every field.
  template <class V>
  bool Trocea_Limpio(const char* separadores, V& campos, int max_campos = -1) const;

  // Substrings.
  DString Subcadena(int desde, int hasta) const;
  DString Subcadena_Longitud(int desde, int n) const;
  DString Subcadena_Hasta(int primero, int ultimo) const;

  // Conversions.
  long Entero() const;
  double Real(bool coma = false) const;
  double A_Real() const { return Real(false); }
  unsigned int Valor_Hex() const;
  void A_Hex(int n);
  bool De_Hex(int& n);
  DString Hex(int n = -1) const;
  bool Es_Numero() const;

  // Field boundaries of Trocea: (start, length) pairs.
  std::vector<std::pair<int, int>> Campos(const char* separadores, int max_campos, bool vacios) const;

 private:
  struct Cabecera {
    int8_t decimales;
    // The block comes from the short-block pool (Bloques_breves.h), not the heap.
    bool breve;
    // A text shared by many strings and never freed (Asigna_Compartido).
    bool compartido;
    int32_t capacidad;
  };
  // A shared text is replaced by a copy of its own before it is written.
  void Propio();
  Cabecera* Cab() const { return reinterpret_cast<Cabecera*>(texto_ - sizeof(Cabecera)); }
  bool Dentro(const char* p) const;
  DString& Anade_Bytes(const char* p, int n);
  void Quita_Extremos(const char* conjunto);

  template <class V>
  static DString& Nuevo_Campo(V& v);
  template <class V>
  static void Vacia_Campos(V& v);
};

static_assert(sizeof(DString) == sizeof(char*), "a DString is one pointer wide");

// Free functions.
int Compara_Sin_Mayusculas(const char* a, const char* b);
int Compara_N_Sin_Mayusculas(const char* a, const char* b, int n);
double Texto_A_Real(const char* texto, bool coma = false);
bool Es_Digito(char c);
// 'a'..'z', 'A'..'Z', '0'..'9' and '_'.
bool Es_Letra_Palabra(char c);
// The letter without its accent for a code point (Latin-1 range); other
// non-ASCII code points give '-', ASCII is unchanged.
char Letra_Sin_Acento(char32_t c);
void Rellena_Memoria(void* buffer, int n, int valor);
void Pon_A_Cero(void* buffer, int n);

template <class V>
void DString::Vacia_Campos(V& v) {
  if constexpr (requires { v.clear(); })
    v.clear();
  else
    v.Vacia();
}

template <class V>
DString& DString::Nuevo_Campo(V& v) {
  if constexpr (requires { v.emplace_back(); }) {
    return v.emplace_back();
  } else {
    auto&& e = v.Nuevo_Elem(-1);
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(e)>>)
      return *e;
    else
      return e;
  }
}

template <class V>
bool DString::Trocea(const char* separadores, V& campos, int max_campos, bool vacios) const {
  Vacia_Campos(campos);
  const char* t = Texto();
  for (auto [inicio, n] : Campos(separadores, max_campos, vacios)) Nuevo_Campo(campos).Asigna_N(t + inicio, n);
  return true;
}

template <class V>
bool DString::Trocea_Limpio(const char* separadores, V& campos, int max_campos) const {
  Vacia_Campos(campos);
  const char* t = Texto();
  for (auto [inicio, n] : Campos(separadores, max_campos, false)) {
    DString& c = Nuevo_Campo(campos);
    c.Asigna_N(t + inicio, n);
    c.Quita_Espacios();
  }
  return true;
}
