#pragma once
// The grammar of Vetrascript, the program's own scripting language: the token
// that is both a lexer token and a node of the parse tree, the language's one
// exception, and the parser. `Analiza_Script` cuts a text into classified
// tokens (each with the byte offsets of its first and last character in the
// UTF-8 text) and folds them into groups, statements, keyword statements,
// calls and the list of declared functions. Statements end only at ";", also
// after a closing brace.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Dstring.h"

// Every error of the language; the run or the parse that raised it ends.
struct TXErrorScript {
  DString Mensaje;
  explicit TXErrorScript(const DString& mensaje) : Mensaje(mensaje) {}
  explicit TXErrorScript(const char* mensaje) : Mensaje(mensaje) {}
};

// Deepest nesting of groups the parser accepts (and of user-function calls the
// executor runs): deeper texts fail with a script error instead of exhausting
// the stack.
inline constexpr int kProfundidad_Maxima_Script = 1000;

// Token and tree-node kinds.
enum TTipoTokenCS : int32_t {
  kTk_Nulo = 0,
  kTk_Palabra = 1,
  kTk_Numero = 2,
  kTk_Alfanum = 3,
  kTk_Abre_Parentesis = 4,
  kTk_Cierra_Parentesis = 5,
  kTk_Cadena = 6,
  kTk_Punto_Coma = 7,
  kTk_Abre_Llave = 8,
  kTk_Cierra_Llave = 9,
  kTk_Abre_Corchete = 10,
  kTk_Cierra_Corchete = 11,
  kTk_Punto = 12,
  kTk_Coma = 13,
  kTk_Simbolo = 14,
  kTk_Objeto = 15,
  kTk_Menos = 16,
  kTk_Mas = 17,
  kTk_Por = 18,
  kTk_Divide = 19,
  kTk_Modulo = 20,
  kTk_Y = 21,
  kTk_O = 22,
  kTk_Incremento = 23,
  kTk_Decremento = 24,
  kTk_Asigna = 25,
  kTk_Mas_Igual = 26,
  kTk_Menos_Igual = 27,
  kTk_Por_Igual = 28,
  kTk_Divide_Igual = 29,
  kTk_Anade = 30,       // <<
  kTk_Extrae = 31,      // >>
  kTk_No = 32,
  kTk_Igual = 33,
  kTk_Mayor = 34,
  kTk_Menor = 35,
  kTk_Mayor_Igual = 36,
  kTk_Menor_Igual = 37,
  kTk_Distinto = 38,
  kTk_Bloque = 39,      // {} and the root
  kTk_Grupo = 40,       // ()
  kTk_Indice = 41,      // []
  kTk_Linea = 42,       // statement
  kTk_Item = 43,        // one element of a comma list
  kTk_Dotword = 44,     // a.b.c, made at run time
  kTk_Llamada = 45,     // argument group of a call
  kTk_For = 47,
  kTk_While = 48,
  kTk_If = 49,
  kTk_Else = 50,
  kTk_Do = 51,
  kTk_Return = 52,
  kTk_Funcion = 53,     // the keyword, and a formed declaration
  kTk_Funciones = 54,   // the declared functions, last child of the root
};

class TTokenCS {
 public:
  int32_t Tipo = kTk_Nulo;
  // Identifier, number text, string characters or object reference; empty for
  // operators and keywords. A number the executor computes keeps its value
  // beside it and makes its text only when Texto (or a tree text) asks: empty
  // until then.
  mutable DString Simbolo;
  // Children in order; Con_Hijos tells whether the node has a child list at all
  // (a node without one is a leaf; an empty group has an empty list).
  std::vector<std::unique_ptr<TTokenCS>> Hijos;
  bool Con_Hijos = false;
  // Byte offsets of the node's first and last character in the text; -1 unset.
  int32_t Inicio = -1;
  int32_t Fin = -1;
  // A host's lookup of this name, kept for the run Cache_Ejecucion (a name of
  // the parsed tree is looked up once a run). Copies start without it.
  mutable uint64_t Cache_Ejecucion = 0;
  mutable void* Cache = nullptr;

  TTokenCS() = default;
  TTokenCS(int32_t tipo, const DString& simbolo, int32_t inicio, int32_t fin)
      : Tipo(tipo), Simbolo(simbolo), Inicio(inicio), Fin(fin) {}
  TTokenCS(const TTokenCS& otro) { Copia(otro); }
  TTokenCS& operator=(const TTokenCS& otro) {
    if (this != &otro) Copia(otro);
    return *this;
  }
  TTokenCS(TTokenCS&&) noexcept = default;
  TTokenCS& operator=(TTokenCS&&) noexcept = default;

  // Child i; "Internal VetraScript Grammar Error" without a child list, the
  // container's error 7 (TXErrorVectoresDG) for an index outside the children.
  TTokenCS& Hijo(int32_t i) const;
  int32_t Num_Hijos() const { return Con_Hijos ? int32_t(Hijos.size()) : 0; }
  bool Existe_Hijo(int32_t i) const { return Con_Hijos && i >= 0 && size_t(i) < Hijos.size(); }
  // Appends (creating the child list); returns the child.
  TTokenCS& Anade_Hijo(std::unique_ptr<TTokenCS> hijo);
  // Creates the child list when absent, then deletes every child.
  void Crea_Hijos();
  // Empties destino's children, then moves children desde..hasta of this node
  // to them, in order. "Internal VetraScript Grammar Error" without a child
  // list; error 7 when child hasta does not exist.
  void Mueve_Hijos(int32_t desde, int32_t hasta, TTokenCS& destino);
  // Kind, text, positions and a deep copy of the children.
  void Copia(const TTokenCS& fuente);

  // Value setters: a number written with 8 decimals, a string, an object
  // reference ("$" and the host's handle number: never an address).
  // Pon_Valor is Pon_Numero with the text left to be made when it is read;
  // both keep the number exactly as its text reads back.
  void Pon_Numero(double x);
  void Pon_Valor(double x);
  void Pon_Entero(int32_t n);
  void Pon_Texto(const DString& texto);
  void Pon_Objeto(uint32_t handle);
  // The number of a number token ("Should be Numeric" otherwise), its value
  // truncated toward zero (saturated to the 32-bit range; 0 for NaN), the text
  // of a string token ("Should be a String" otherwise).
  double Numero() const;
  int32_t Entero() const;
  DString Cadena() const;
  // The text, a computed number's made first.
  const DString& Texto() const;
  // Kind, text and kept number of fuente (not its children or positions).
  void Copia_Valor(const TTokenCS& fuente);
  // The kind and the text as they are, no number kept: what Copia_Valor
  // leaves from a new token of that kind and text.
  void Pon_Simbolo(int32_t tipo, const DString& texto);
  // Kind, text and kept number taken from fuente, which is left without them.
  void Toma_Valor(TTokenCS& fuente);
  // The integer a condition reads: strtol over the number's text.
  long Entero_Texto() const;

  // The fixed name of the kind ("" for kinds that have none), followed by the
  // text when con_texto is set.
  static DString Nombre_Tipo(const TTokenCS& t, bool con_texto);
  // The kind's display word and the text: "word abc", "num 2.00000000".
  static DString Descripcion(const TTokenCS& t);
  // The node and its children, separated by blanks:
  // "{} linea x = 5" for the script x = 5;
  static DString Texto_Arbol(const TTokenCS& t);

 private:
  // Whether numero_ holds the number of a number token, and whether its text
  // is made yet. Every setter but the plain fields resets it.
  // kNumero_Leido: a written number (a literal's text, kept as written) read
  // once; its conditions still read the text.
  enum : uint8_t { kSin_Numero = 0, kNumero_Sin_Texto = 1, kNumero_Con_Texto = 2, kNumero_Leido = 3 };
  bool Numero_Guardado() const {
    return Tipo == kTk_Numero &&
           (estado_numero_ == kNumero_Con_Texto || (estado_numero_ == kNumero_Sin_Texto && Simbolo.Es_Vacia()));
  }
  mutable uint8_t estado_numero_ = kSin_Numero;
  mutable double numero_ = 0;
};

// The text of a computed number: exactly what printf's "%.8f" writes in the
// C locale. Returns the characters written into buf (no NUL).
std::string_view Texto_Numero(double x, char (&buf)[400]);
// The number printf's "%.8f" text of x reads back as (x itself when it is not
// finite), computed without the text.
double Redondea_Numero(double x);
// The number of a number text, exactly as strtod reads it in the C locale
// (hexadecimal, a sign, blanks, up to the first character that ends it; 0
// for a null or empty text).
double Lee_Numero(const char* texto);

// Parses texto into raiz (kind 39): lexing, classification and structuring.
// Raises TXErrorScript on the first error (and passes the container's errors
// of a statement form that reads past its statement); raiz then holds what was
// built so far.
void Analiza_Script(const DString& texto, TTokenCS& raiz);
