#include "Vetrascript_gramatica.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "Vectorq.h"

namespace {

using Lista = std::vector<std::unique_ptr<TTokenCS>>;

[[noreturn]] void Error_Sintaxis() { throw TXErrorScript("Syntax Error"); }
[[noreturn]] void Error_Interno() { throw TXErrorScript("Internal VetraScript Grammar Error"); }

// ---------------------------------------------------------------------------
// Character classes. Bytes of 0x80 and above (the parts of UTF-8 sequences)
// count as letters, so names may hold accented letters.

bool Es_Blanco(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool Es_Digito(unsigned char c) { return c >= '0' && c <= '9'; }
bool Es_Letra(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool Es_De_Palabra(unsigned char c) { return Es_Letra(c) || Es_Digito(c) || c == '_'; }
bool Es_Comilla(unsigned char c) { return c == '"' || c == '\''; }

int32_t Tipo_Puntuacion(unsigned char c) {
  switch (c) {
    case '(': return kTk_Abre_Parentesis;
    case ')': return kTk_Cierra_Parentesis;
    case ',': return kTk_Coma;
    case '.': return kTk_Punto;
    case ';': return kTk_Punto_Coma;
    case '[': return kTk_Abre_Corchete;
    case ']': return kTk_Cierra_Corchete;
    case '{': return kTk_Abre_Llave;
    case '}': return kTk_Cierra_Llave;
    default: return kTk_Nulo;
  }
}

bool Es_De_Simbolo(unsigned char c) {
  return !Es_De_Palabra(c) && !Es_Blanco(c) && !Es_Comilla(c) && Tipo_Puntuacion(c) == kTk_Nulo;
}

std::unique_ptr<TTokenCS> Nuevo(int32_t tipo, std::string_view texto, size_t inicio, size_t fin) {
  auto t = std::make_unique<TTokenCS>();
  t->Tipo = tipo;
  if (!texto.empty()) t->Simbolo = DString(texto);
  t->Inicio = int32_t(inicio);
  t->Fin = int32_t(fin);
  return t;
}

// ---------------------------------------------------------------------------
// Lexer

// Skips blanks and comments from i; true when the end of the text is reached.
bool Salta_Blancos(std::string_view s, size_t& i) {
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = s[i];
    if (Es_Blanco(c)) {
      ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      i += 2;
      while (i < n && s[i] != '\r' && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const size_t cierre = s.find("*/", i + 2);
      i = cierre == std::string_view::npos ? n : cierre + 2;
    } else {
      return false;
    }
  }
  return true;
}

// A string literal opened at i; i ends past its closing quote.
std::unique_ptr<TTokenCS> Lee_Cadena(std::string_view s, size_t& i) {
  const char comilla = s[i];
  const size_t inicio = i;
  std::string texto;
  size_t j = i + 1;
  for (;;) {
    if (j >= s.size()) Error_Sintaxis();
    const char c = s[j];
    if (c == '\\') {
      if (j + 1 >= s.size()) Error_Sintaxis();
      switch (s[j + 1]) {
        case '"': texto += '"'; break;
        case '\'': texto += '\''; break;
        case '\\': texto += '\\'; break;
        case 'n': texto += '\n'; break;
        case 'r': texto += '\r'; break;
        case 't': texto += '\t'; break;
        default: break;
      }
      j += 2;
      continue;
    }
    if (c == comilla) break;
    texto += c;
    ++j;
  }
  i = j + 1;
  auto t = Nuevo(kTk_Cadena, {}, inicio, j);
  // An empty literal still has a text block, so that it reads as a string.
  t->Simbolo = DString(std::string_view(texto));
  return t;
}

// One raw token at i (not a blank); i ends past it.
std::unique_ptr<TTokenCS> Lee_Token(std::string_view s, size_t& i) {
  const unsigned char c = s[i];
  if (const int32_t p = Tipo_Puntuacion(c)) {
    ++i;
    return Nuevo(p, {}, i - 1, i - 1);
  }
  if (Es_Comilla(c)) return Lee_Cadena(s, i);
  const bool palabra = Es_De_Palabra(c);
  size_t j = i + 1;
  while (j < s.size() && (palabra ? Es_De_Palabra(s[j]) : Es_De_Simbolo(s[j]))) ++j;
  auto t = Nuevo(kTk_Alfanum, s.substr(i, j - i), i, j - 1);
  i = j;
  return t;
}

void Separa_Tokens(std::string_view s, TTokenCS& raiz) {
  size_t i = 0;
  while (!Salta_Blancos(s, i)) raiz.Hijos.push_back(Lee_Token(s, i));
}

// ---------------------------------------------------------------------------
// Classification passes over the flat list

void Clasifica_Alfanum(Lista& v) {
  for (auto& t : v) {
    if (t->Tipo != kTk_Alfanum) continue;
    const std::string_view s = t->Simbolo.Vista();
    if (s.empty()) Error_Interno();
    const unsigned char c = s[0];
    if (Es_Digito(c)) {
      bool hex = false;
      for (size_t k = 1; k < s.size(); ++k) {
        const unsigned char d = s[k];
        if (k == 1 && d == 'x') hex = true;
        else if (!Es_Digito(d) && !(hex && ((d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F')))) Error_Sintaxis();
      }
      t->Tipo = kTk_Numero;
    } else if (Es_Letra(c) || c == '_') {
      t->Tipo = kTk_Palabra;
    } else {
      t->Tipo = kTk_Simbolo;
    }
  }
}

// On an error part way through a rebuild of v into salida, puts every token
// that is still owned back into v, so that the tree stays whole.
void Restaura(Lista& v, Lista& salida) {
  Lista todo = std::move(salida);
  for (auto& t : v)
    if (t) todo.push_back(std::move(t));
  v = std::move(todo);
}

int32_t Tipo_Operador(std::string_view s) {
  static const struct {
    const char* texto;
    int32_t tipo;
  } kOperadores[] = {
      {"-", kTk_Menos},        {"+", kTk_Mas},          {"*", kTk_Por},         {"/", kTk_Divide},
      {"%", kTk_Modulo},       {"&&", kTk_Y},           {"||", kTk_O},          {"++", kTk_Incremento},
      {"--", kTk_Decremento},  {"=", kTk_Asigna},       {"+=", kTk_Mas_Igual},  {"-=", kTk_Menos_Igual},
      {"*=", kTk_Por_Igual},   {"/=", kTk_Divide_Igual}, {"==", kTk_Igual},     {">", kTk_Mayor},
      {"<", kTk_Menor},        {">=", kTk_Mayor_Igual}, {"<=", kTk_Menor_Igual}, {"<<", kTk_Anade},
      {">>", kTk_Extrae},      {"!=", kTk_Distinto},    {"!", kTk_No},
  };
  for (const auto& o : kOperadores)
    if (s == o.texto) return o.tipo;
  return kTk_Nulo;
}

// Maps symbol runs to operators; an unknown run of two characters is split in
// two and looked at again.
void Clasifica_Operadores(Lista& v) {
  Lista salida;
  salida.reserve(v.size());
  try {
  for (size_t k = 0; k < v.size(); ++k) {
    std::unique_ptr<TTokenCS> t = std::move(v[k]);
    while (t->Tipo == kTk_Simbolo) {
      const std::string_view s = t->Simbolo.Vista();
      if (const int32_t tipo = Tipo_Operador(s)) {
        t->Tipo = tipo;
        t->Simbolo.Vacia();
        break;
      }
      if (s.size() != 2) {
        DString m("Syntax Error: Unknown symbol: ");
        m.Anade(t->Simbolo);
        throw TXErrorScript(m);
      }
      auto segundo = Nuevo(kTk_Simbolo, s.substr(1), size_t(t->Inicio), size_t(t->Fin));
      t->Simbolo = DString(s.substr(0, 1));
      // The first is examined again; the second takes its turn after it.
      if (const int32_t tipo = Tipo_Operador(t->Simbolo.Vista())) {
        t->Tipo = tipo;
        t->Simbolo.Vacia();
      } else {
        DString m("Syntax Error: Unknown symbol: ");
        m.Anade(t->Simbolo);
        throw TXErrorScript(m);
      }
      salida.push_back(std::move(t));
      t = std::move(segundo);
    }
    salida.push_back(std::move(t));
  }
  } catch (...) {
    Restaura(v, salida);
    throw;
  }
  v = std::move(salida);
}

void Une_Cadenas(Lista& v) {
  Lista salida;
  salida.reserve(v.size());
  for (auto& t : v) {
    if (t->Tipo == kTk_Cadena && !salida.empty() && salida.back()->Tipo == kTk_Cadena) {
      salida.back()->Simbolo.Anade(t->Simbolo);
      salida.back()->Fin = t->Fin;
      continue;
    }
    salida.push_back(std::move(t));
  }
  v = std::move(salida);
}

void Une_Puntos(Lista& v) {
  Lista salida;
  salida.reserve(v.size());
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k]->Tipo != kTk_Punto) {
      salida.push_back(std::move(v[k]));
      continue;
    }
    if (k == 0 || k + 1 == v.size()) {
      Restaura(v, salida);
      Error_Sintaxis();
    }
    TTokenCS& siguiente = *v[k + 1];
    if (siguiente.Tipo != kTk_Numero) {
      salida.push_back(std::move(v[k]));
      continue;
    }
    TTokenCS* anterior = salida.empty() ? nullptr : salida.back().get();
    if (anterior && anterior->Tipo == kTk_Numero) {
      anterior->Simbolo.Anade_Caracter('.');
      anterior->Simbolo.Anade(siguiente.Simbolo);
      anterior->Fin = siguiente.Fin;
    } else {
      DString texto(".");
      texto.Anade(siguiente.Simbolo);
      siguiente.Simbolo = texto;
      siguiente.Inicio = v[k]->Inicio;
      salida.push_back(std::move(v[k + 1]));
    }
    ++k;
  }
  v = std::move(salida);
}

void Marca_Palabra_Clave(Lista& v) {
  static const struct {
    const char* texto;
    int32_t tipo;
  } kClaves[] = {{"for", kTk_For},       {"while", kTk_While},   {"if", kTk_If},           {"else", kTk_Else},
                 {"do", kTk_Do},         {"return", kTk_Return}, {"function", kTk_Funcion}};
  for (auto& t : v) {
    if (t->Tipo != kTk_Palabra) continue;
    const std::string_view s = t->Simbolo.Vista();
    if (s == "true" || s == "false") {
      t->Tipo = kTk_Numero;
      t->Simbolo = s == "true" ? "1" : "0";
      continue;
    }
    for (const auto& c : kClaves)
      if (s == c.texto) {
        t->Tipo = c.tipo;
        t->Simbolo.Vacia();
        break;
      }
  }
}

// ---------------------------------------------------------------------------
// Structuring passes

void Agrupa(TTokenCS& nodo, int32_t abre, int32_t cierra, int32_t tipo_grupo, int profundidad) {
  if (!nodo.Con_Hijos || nodo.Hijos.empty()) return;
  Lista& v = nodo.Hijos;
  Lista salida;
  salida.reserve(v.size());
  try {
    for (size_t k = 0; k < v.size(); ++k) {
      TTokenCS& t = *v[k];
      if (t.Tipo == cierra) Error_Sintaxis();
      if (t.Tipo != abre) {
        Agrupa(t, abre, cierra, tipo_grupo, profundidad + 1);
        salida.push_back(std::move(v[k]));
        continue;
      }
      // The match, and how deep groups of this kind nest inside it: too deep a
      // text is refused before any token moves.
      size_t m = k;
      int nivel = 0, maximo = 0;
      for (; m < v.size(); ++m) {
        if (v[m]->Tipo == abre) maximo = std::max(maximo, ++nivel);
        else if (v[m]->Tipo == cierra && --nivel == 0) break;
      }
      if (m == v.size()) Error_Sintaxis();
      if (profundidad + maximo > kProfundidad_Maxima_Script) throw TXErrorScript("Syntax Error: Too many nested groups");
      auto grupo = Nuevo(tipo_grupo, {}, size_t(t.Inicio), size_t(v[m]->Fin));
      grupo->Con_Hijos = true;
      grupo->Hijos.reserve(m - k - 1);
      for (size_t j = k + 1; j < m; ++j) grupo->Hijos.push_back(std::move(v[j]));
      v[k].reset();
      v[m].reset();
      k = m;
      Agrupa(*grupo, abre, cierra, tipo_grupo, profundidad + 1);
      salida.push_back(std::move(grupo));
    }
  } catch (...) {
    Restaura(v, salida);
    throw;
  }
  v = std::move(salida);
}

void Separa_Por(TTokenCS& nodo, int32_t separador, int32_t tipo_pieza) {
  if (!nodo.Con_Hijos) return;
  bool hay = false;
  for (auto& h : nodo.Hijos) {
    Separa_Por(*h, separador, tipo_pieza);
    hay = hay || h->Tipo == separador;
  }
  if (!hay) return;
  Lista salida;
  auto pieza = std::make_unique<TTokenCS>();
  pieza->Tipo = tipo_pieza;
  for (auto& h : nodo.Hijos) {
    if (h->Tipo == separador) {
      salida.push_back(std::move(pieza));
      pieza = std::make_unique<TTokenCS>();
      pieza->Tipo = tipo_pieza;
      continue;
    }
    if (!pieza->Con_Hijos) {
      pieza->Con_Hijos = true;
      pieza->Inicio = h->Inicio;
    }
    pieza->Fin = h->Fin;
    pieza->Hijos.push_back(std::move(h));
  }
  if (pieza->Con_Hijos) salida.push_back(std::move(pieza));
  nodo.Hijos = std::move(salida);
}

// The keyword passes, in the order they run.
constexpr int32_t kOrden_Claves[] = {kTk_For, kTk_If, kTk_While, kTk_Do, kTk_Funcion, kTk_Return};

void Estructura_Sentencia(TTokenCS& nodo, int32_t clave);

// The body of a keyword statement at position p: the block there, or a new
// block holding one statement made of every token from p to the end. The
// passes that have already run (this one included) never visit a new block,
// so they run on it here: else an "else if", or an "if" in a braceless loop
// body, would stay a bare keyword that fails only once its branch runs.
// The new block takes the tokens' place before the passes run, so that when
// one of them throws the line holds it whole, not the tokens' moved-from husks.
void Cuerpo(TTokenCS& linea, size_t& p, int32_t clave) {
  Lista& v = linea.Hijos;
  (void)linea.Hijo(int32_t(p));  // past the end: the container's range error
  if (v[p]->Tipo != kTk_Bloque) {
    const size_t inicio = size_t(v[p]->Inicio), fin = size_t(v.back()->Fin);
    auto sentencia = Nuevo(kTk_Linea, {}, inicio, fin);
    sentencia->Con_Hijos = true;
    sentencia->Hijos.reserve(v.size() - p);
    auto bloque = Nuevo(kTk_Bloque, {}, inicio, fin);
    bloque->Con_Hijos = true;
    bloque->Hijos.reserve(1);
    // Nothing below throws until the passes: the moves fit the room reserved,
    // and v shrinks before it takes the block back.
    for (size_t j = p; j < v.size(); ++j) sentencia->Hijos.push_back(std::move(v[j]));
    bloque->Hijos.push_back(std::move(sentencia));
    v.resize(p);
    v.push_back(std::move(bloque));
    for (int32_t k : kOrden_Claves) {
      Estructura_Sentencia(*v[p], k);
      if (k == clave) break;
    }
  }
  ++p;
}

void Forma_Sentencia(TTokenCS& linea, int32_t clave) {
  Lista& v = linea.Hijos;
  size_t p = 1;
  auto grupo = [&] {
    if (p >= v.size() || v[p]->Tipo != kTk_Grupo) Error_Sintaxis();
    ++p;
  };
  auto uno = [&] {
    if (p >= v.size()) Error_Sintaxis();
    ++p;
  };
  switch (clave) {
    case kTk_For:
    case kTk_While:
      grupo();
      Cuerpo(linea, p, clave);
      break;
    case kTk_If:
      grupo();
      Cuerpo(linea, p, clave);
      if (p < v.size() && v[p]->Tipo == kTk_Else) {
        ++p;
        Cuerpo(linea, p, clave);
      }
      break;
    case kTk_Do:
      Cuerpo(linea, p, clave);
      if (p >= v.size() || v[p]->Tipo != kTk_While) Error_Sintaxis();
      ++p;
      uno();
      break;
    case kTk_Funcion:
      uno();
      grupo();
      Cuerpo(linea, p, clave);
      break;
    case kTk_Return:
      uno();
      break;
    default:
      Error_Interno();
  }
  if (p < v.size()) Error_Sintaxis();
  TTokenCS& nodo = *v[0];
  nodo.Con_Hijos = true;
  for (size_t j = 1; j < v.size(); ++j) nodo.Hijos.push_back(std::move(v[j]));
  nodo.Fin = nodo.Hijos.back()->Fin;
  v.resize(1);
}

void Estructura_Sentencia(TTokenCS& nodo, int32_t clave) {
  if (!nodo.Con_Hijos) return;
  for (auto& h : nodo.Hijos) Estructura_Sentencia(*h, clave);
  if (nodo.Tipo == kTk_Linea && !nodo.Hijos.empty() && nodo.Hijos[0]->Tipo == clave) Forma_Sentencia(nodo, clave);
}

void Marca_Llamadas(TTokenCS& nodo) {
  if (!nodo.Con_Hijos) return;
  for (auto& h : nodo.Hijos) Marca_Llamadas(*h);
  for (size_t k = 1; k < nodo.Hijos.size(); ++k) {
    const int32_t antes = nodo.Hijos[k - 1]->Tipo;
    if (nodo.Hijos[k]->Tipo == kTk_Grupo && (antes == kTk_Palabra || antes == kTk_Dotword))
      nodo.Hijos[k]->Tipo = kTk_Llamada;
  }
}

void Reune_Funciones(TTokenCS& raiz) {
  auto funciones = std::make_unique<TTokenCS>();
  funciones->Tipo = kTk_Funciones;
  funciones->Con_Hijos = true;
  Lista salida;
  for (auto& h : raiz.Hijos) {
    if (h->Tipo == kTk_Linea && h->Num_Hijos() == 1 && h->Hijos[0]->Tipo == kTk_Funcion) {
      funciones->Hijos.push_back(std::move(h->Hijos[0]));
      continue;
    }
    salida.push_back(std::move(h));
  }
  if (!funciones->Hijos.empty()) salida.push_back(std::move(funciones));
  raiz.Hijos = std::move(salida);
}

const char* Nombre_Fijo(int32_t tipo);

bool Es_Clave(int32_t tipo) { return tipo >= kTk_For && tipo <= kTk_Funcion; }

// A keyword in a statement that no statement form took (an "else" without
// its "if", a "while" after a statement that is no "do", an "if" inside an
// expression) is refused now, before anything runs, with the line it stands
// on. Tokens of a script without any ";" are no statement and stay as read.
void Comprueba_Claves(const TTokenCS& nodo, std::string_view texto, bool en_sentencia) {
  if (!nodo.Con_Hijos) return;
  en_sentencia = en_sentencia || nodo.Tipo == kTk_Linea;
  for (size_t k = 0; k < nodo.Hijos.size(); ++k) {
    const TTokenCS& h = *nodo.Hijos[k];
    // The markers inside a formed statement: "else" of an if, "while" of a do.
    const bool marca = (nodo.Tipo == kTk_If && h.Tipo == kTk_Else && k == 2) ||
                       (nodo.Tipo == kTk_Do && h.Tipo == kTk_While && k == 1);
    if (en_sentencia && Es_Clave(h.Tipo) && !h.Con_Hijos && !marca) {
      const size_t fin = std::min(texto.size(), size_t(std::max(h.Inicio, 0)));
      const auto linea = 1 + std::count(texto.begin(), texto.begin() + std::ptrdiff_t(fin), '\n');
      DString m;
      m.Formatea("Syntax Error in line %d: %s", int(linea), Nombre_Fijo(h.Tipo));
      throw TXErrorScript(m);
    }
    Comprueba_Claves(h, texto, en_sentencia);
  }
}

void Estructura_Tokens(TTokenCS& raiz) {
  Agrupa(raiz, kTk_Abre_Llave, kTk_Cierra_Llave, kTk_Bloque, 0);
  Agrupa(raiz, kTk_Abre_Parentesis, kTk_Cierra_Parentesis, kTk_Grupo, 0);
  Agrupa(raiz, kTk_Abre_Corchete, kTk_Cierra_Corchete, kTk_Indice, 0);
  Separa_Por(raiz, kTk_Punto_Coma, kTk_Linea);
  Separa_Por(raiz, kTk_Coma, kTk_Item);
  for (int32_t clave : kOrden_Claves) Estructura_Sentencia(raiz, clave);
  Marca_Llamadas(raiz);
  Reune_Funciones(raiz);
}

const char* Nombre_Fijo(int32_t tipo) {
  switch (tipo) {
    case kTk_Abre_Parentesis: return "(";
    case kTk_Cierra_Parentesis: return ")";
    case kTk_Punto_Coma: return ";";
    case kTk_Abre_Llave: return "{";
    case kTk_Cierra_Llave: return "}";
    case kTk_Abre_Corchete: return "[";
    case kTk_Cierra_Corchete: return "]";
    case kTk_Punto: return ".";
    case kTk_Coma: return ",";
    case kTk_Menos: return "-";
    case kTk_Mas: return "+";
    case kTk_Por: return "*";
    case kTk_Divide: return "/";
    case kTk_Modulo: return "%";
    case kTk_Y: return "&&";
    case kTk_O: return "||";
    case kTk_Incremento: return "++";
    case kTk_Decremento: return "--";
    case kTk_Asigna: return "=";
    case kTk_Mas_Igual: return "+=";
    case kTk_Menos_Igual: return "-=";
    case kTk_Por_Igual: return "*=";
    case kTk_Divide_Igual: return "/=";
    case kTk_No: return "!";
    case kTk_Igual: return "==";
    case kTk_Mayor: return ">";
    case kTk_Menor: return "<";
    case kTk_Mayor_Igual: return ">=";
    case kTk_Menor_Igual: return "<=";
    case kTk_Distinto: return "!=";
    case kTk_Bloque: return "{}";
    case kTk_Grupo: return "()";
    case kTk_Indice: return "[]";
    case kTk_Linea: return "linea";
    case kTk_Item: return "item,";
    case kTk_For: return "for";
    case kTk_While: return "while";
    case kTk_If: return "if";
    case kTk_Else: return "else";
    case kTk_Do: return "do";
    case kTk_Return: return "return";
    case kTk_Funcion: return "function decl";
    case kTk_Funciones: return "functions";
    default: return "";
  }
}

const char* Palabra_Tipo(int32_t tipo) {
  switch (tipo) {
    case kTk_Nulo: return "null";
    case kTk_Palabra: return "word";
    case kTk_Numero: return "num";
    case kTk_Alfanum: return "alfanum";
    case kTk_Cadena: return "\"string\"";
    case kTk_Simbolo: return "sym";
    case kTk_Dotword: return "dotword";
    case kTk_Llamada: return "function()";
    default: return nullptr;
  }
}

void Anade_Arbol(const TTokenCS& t, std::string& salida) {
  salida += Nombre_Fijo(t.Tipo);
  salida += t.Texto().Vista();
  if (!t.Con_Hijos) return;
  for (const auto& h : t.Hijos) {
    salida += ' ';
    Anade_Arbol(*h, salida);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TTokenCS

TTokenCS& TTokenCS::Hijo(int32_t i) const {
  if (!Con_Hijos) Error_Interno();
  if (i < 0 || size_t(i) >= Hijos.size()) Lanza_Error_Vector(7);
  return *Hijos[size_t(i)];
}

TTokenCS& TTokenCS::Anade_Hijo(std::unique_ptr<TTokenCS> hijo) {
  Con_Hijos = true;
  Hijos.push_back(std::move(hijo));
  return *Hijos.back();
}

void TTokenCS::Crea_Hijos() {
  Con_Hijos = true;
  Hijos.clear();
}

void TTokenCS::Mueve_Hijos(int32_t desde, int32_t hasta, TTokenCS& destino) {
  if (!Con_Hijos) Error_Interno();
  if (hasta < 0 || size_t(hasta) >= Hijos.size()) Lanza_Error_Vector(7);
  if (desde < 0) Lanza_Error_Vector(7);
  destino.Crea_Hijos();
  if (desde > hasta) return;
  for (int32_t i = desde; i <= hasta; ++i) destino.Hijos.push_back(std::move(Hijos[size_t(i)]));
  Hijos.erase(Hijos.begin() + desde, Hijos.begin() + hasta + 1);
}

void TTokenCS::Copia(const TTokenCS& fuente) {
  if (this == &fuente) return;
  Copia_Valor(fuente);
  Inicio = fuente.Inicio;
  Fin = fuente.Fin;
  // Built aside first: the source may be one of this node's own descendants.
  std::vector<std::unique_ptr<TTokenCS>> hijos;
  hijos.reserve(fuente.Hijos.size());
  for (const auto& h : fuente.Hijos) {
    auto c = std::make_unique<TTokenCS>();
    c->Copia(*h);
    hijos.push_back(std::move(c));
  }
  Con_Hijos = fuente.Con_Hijos;
  Hijos = std::move(hijos);
}

void TTokenCS::Copia_Valor(const TTokenCS& fuente) {
  if (this == &fuente) return;
  Cache_Ejecucion = 0;
  Tipo = fuente.Tipo;
  Simbolo = fuente.Simbolo;
  estado_numero_ = fuente.estado_numero_;
  numero_ = fuente.numero_;
}

void TTokenCS::Pon_Simbolo(int32_t tipo, const DString& texto) {
  Cache_Ejecucion = 0;
  Tipo = tipo;
  Simbolo = texto;
  estado_numero_ = kSin_Numero;
  numero_ = 0;
}

void TTokenCS::Toma_Valor(TTokenCS& fuente) {
  if (this == &fuente) return;
  Cache_Ejecucion = 0;
  Tipo = fuente.Tipo;
  Simbolo = std::move(fuente.Simbolo);
  estado_numero_ = fuente.estado_numero_;
  numero_ = fuente.numero_;
  fuente.estado_numero_ = kSin_Numero;
}

namespace {

// Below 2^26 a number and its 8-decimal text differ; from there on every
// double is at least 1.49e-8 from the next, so the text reads back as the
// number itself.
constexpr double kDos_26 = 67108864.0;

// The count of units of 1e-8 that "%.8f" writes for x (|x| < 2^26), from the
// exact product x * 1e8; false within 1e-4 of a half unit, where the text
// alone decides.
bool Unidades_Texto(double x, double& n) {
  const double p = x * 1e8;
  const double e = std::fma(x, 1e8, -p);
  const double r = std::nearbyint(p);
  if (std::fabs(p - r) + std::fabs(e) >= 0.4999) return false;
  n = r;
  return true;
}

// The text "%.8f" writes for a number that is already its text's reading.
void Escribe_Numero(double y, DString& s) {
  double n;
  if (std::fabs(y) < kDos_26 && Unidades_Texto(y, n)) {
    char buf[32];
    char* p = buf + sizeof buf;
    auto m = static_cast<uint64_t>(std::fabs(n));
    for (int i = 0; i < 8; ++i, m /= 10) *--p = char('0' + m % 10);
    *--p = '.';
    do *--p = char('0' + m % 10);
    while (m /= 10);
    if (std::signbit(y)) *--p = '-';
    s.Asigna_N(p, int(buf + sizeof buf - p));
    return;
  }
  char buf[400];
  const std::string_view t = Texto_Numero(y, buf);
  s.Asigna_N(t.data(), int(t.size()));
}

}  // namespace

std::string_view Texto_Numero(double x, char (&buf)[400]) {
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 8);
  return std::string_view(buf, size_t(r.ptr - buf));
}

double Redondea_Numero(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= kDos_26) return x;
  double n;
  // The quotient of two exact doubles is the double nearest to n / 10^8, as
  // strtod reads the text.
  if (Unidades_Texto(x, n)) return n / 1e8;
  char buf[400];
  const std::string_view t = Texto_Numero(x, buf);
  return Lee_Numero(std::string(t).c_str());
}

double Lee_Numero(const char* texto) {
  if (!texto || !*texto) return 0;
  // Plain decimals, the texts numbers are written as, read without the
  // locale; anything strtod reads otherwise (a sign '+', blanks, hexadecimal,
  // out of range) goes to it.
  const char* p = texto;
  const char c = p[*p == '-' ? 1 : 0];
  if ((c >= '0' && c <= '9') || c == '.') {
    const char* fin = p + std::strlen(p);
    const char* x = std::find_if(p, std::min(fin, p + 4), [](char k) { return k == 'x' || k == 'X'; });
    if (x == std::min(fin, p + 4)) {
      double v = 0;
      const auto r = std::from_chars(p, fin, v, std::chars_format::general);
      if (r.ec == std::errc() && std::isfinite(v)) return v;
    }
  }
  return Texto_A_Real(texto, false);
}

void TTokenCS::Pon_Valor(double x) {
  Tipo = kTk_Numero;
  if (!std::isfinite(x)) {
    // Infinities and NaN keep the text path whole.
    estado_numero_ = kSin_Numero;
    char buf[400];
    const std::string_view t = Texto_Numero(x, buf);
    Simbolo.Asigna_N(t.data(), int(t.size()));
    return;
  }
  numero_ = Redondea_Numero(x);
  Simbolo.Vacia();
  estado_numero_ = kNumero_Sin_Texto;
}

void TTokenCS::Pon_Numero(double x) {
  Pon_Valor(x);
  (void)Texto();
}

void TTokenCS::Pon_Entero(int32_t n) { Pon_Numero(double(n)); }

void TTokenCS::Pon_Texto(const DString& texto) {
  Tipo = kTk_Cadena;
  estado_numero_ = kSin_Numero;
  // An empty string keeps a text block: it is the empty string, not no text.
  Simbolo = texto.Es_Vacia() ? DString("") : texto;
}

void TTokenCS::Pon_Objeto(uint32_t handle) {
  Tipo = kTk_Objeto;
  estado_numero_ = kSin_Numero;
  Simbolo = "$";
  Simbolo.Anade_Sin_Signo(handle);
}

const DString& TTokenCS::Texto() const {
  if (Tipo == kTk_Numero && estado_numero_ == kNumero_Sin_Texto && Simbolo.Es_Vacia()) {
    Escribe_Numero(numero_, Simbolo);
    estado_numero_ = kNumero_Con_Texto;
  }
  return Simbolo;
}

double TTokenCS::Numero() const {
  if (Tipo != kTk_Numero) throw TXErrorScript("Should be Numeric");
  if (Numero_Guardado() || estado_numero_ == kNumero_Leido) return numero_;
  if (estado_numero_ != kSin_Numero) return Lee_Numero(Simbolo.Texto());
  // A written number is read once: a loop's literal is not parsed again.
  numero_ = Lee_Numero(Simbolo.Texto());
  estado_numero_ = kNumero_Leido;
  return numero_;
}

long TTokenCS::Entero_Texto() const {
  // The integer part of the text is the number's own, truncated (a number
  // below 2^26 lies within 4e-9 of its text).
  if (Numero_Guardado() && std::fabs(numero_) < 2147483648.0) return long(std::trunc(numero_));
  return Texto().Entero();
}

int32_t TTokenCS::Entero() const {
  const double x = std::trunc(Numero());
  if (std::isnan(x)) return 0;
  if (x >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (x <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(x);
}

DString TTokenCS::Cadena() const {
  if (Tipo != kTk_Cadena) throw TXErrorScript("Should be a String");
  return Simbolo;
}

DString TTokenCS::Nombre_Tipo(const TTokenCS& t, bool con_texto) {
  DString s(Nombre_Fijo(t.Tipo));
  if (con_texto && !t.Texto().Es_Vacia()) s.Anade(t.Simbolo);
  return s;
}

DString TTokenCS::Descripcion(const TTokenCS& t) {
  DString s = Nombre_Tipo(t, false);
  if (s.Es_Vacia()) {
    if (const char* palabra = Palabra_Tipo(t.Tipo)) {
      s = palabra;
    } else {
      s = "tipo=";
      s.Anade_Entero(t.Tipo);
    }
  }
  if (!t.Texto().Es_Vacia()) {
    s.Anade_Caracter(' ');
    s.Anade(t.Simbolo);
  }
  return s;
}

DString TTokenCS::Texto_Arbol(const TTokenCS& t) {
  std::string s;
  Anade_Arbol(t, s);
  return DString(std::string_view(s));
}

void Analiza_Script(const DString& texto, TTokenCS& raiz) {
  raiz.Crea_Hijos();
  raiz.Tipo = kTk_Bloque;
  Separa_Tokens(texto.Vista(), raiz);
  Clasifica_Alfanum(raiz.Hijos);
  Clasifica_Operadores(raiz.Hijos);
  Une_Cadenas(raiz.Hijos);
  Une_Puntos(raiz.Hijos);
  Marca_Palabra_Clave(raiz.Hijos);
  Estructura_Tokens(raiz);
  Comprueba_Claves(raiz, texto.Vista(), false);
}
