#include "Formula.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

using Pos = std::ptrdiff_t;
constexpr Pos No = -1;

bool Es_Cifra(char c) { return (c >= '0' && c <= '9') || c == '.'; }

std::string Sin_Blancos(std::string_view t) {
  std::string s;
  s.reserve(t.size());
  for (char c : t)
    if (c != ' ' && c != '\t') s += c;
  return s;
}

// What "%f" prints in the C locale, whatever the process locale is. Values
// that are not finite numbers (a division by zero, an overflow) become 0, so
// that no "inf" or "nan" text ever enters the rewriting.
std::string Imprime(double x) {
  if (!std::isfinite(x)) x = 0;
  char buf[400];  // "%f" of the largest double takes 317 characters
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

// strtod of the leading number in the C locale: 0 when there is none or when
// it does not fit a finite double. Exponents are read here, as strtod does.
double Lee(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  bool negativo = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';
  if (i >= t.size() || t[i] == '+' || t[i] == '-') return 0;
  double x = 0;
  auto r = std::from_chars(t.data() + i, t.data() + t.size(), x, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(x)) return 0;
  return negativo ? -x : x;
}

std::string_view Trozo(const std::string& s, Pos desde, Pos hasta_incl) {
  if (hasta_incl < desde) return {};
  return std::string_view(s).substr(static_cast<size_t>(desde), static_cast<size_t>(hasta_incl - desde + 1));
}

// s[desde .. hasta_incl] becomes the printed value; hasta_incl may lie past the end.
void Reemplaza(std::string& s, Pos desde, Pos hasta_incl, const std::string& valor) {
  const Pos n = static_cast<Pos>(s.size());
  std::string r = s.substr(0, static_cast<size_t>(desde));
  r += valor;
  if (hasta_incl + 1 < n) r.append(s, static_cast<size_t>(hasta_incl + 1), std::string::npos);
  s = std::move(r);
}

// Last index of the number that starts at start: digits and points, with a
// "-" only as its first character. A character that cannot start a number is
// an operand on its own (it reads as 0); past the end the operand is empty.
Pos Fin_Numero(const std::string& s, Pos start) {
  const Pos n = static_cast<Pos>(s.size());
  if (start >= n) return start - 1;
  Pos j = start;
  if (s[j] == '-') ++j;
  while (j < n && Es_Cifra(s[j])) ++j;
  return j == start ? start : j - 1;
}

// First index of the number that ends at end. A "-" in front of the digits
// belongs to the number only where it cannot be a subtraction (at the start or
// after an operator), so 8-2+1 adds 2 and 1, not -2 and 1.
Pos Inicio_Numero(const std::string& s, Pos end) {
  if (end < 0) return 0;
  if (!Es_Cifra(s[end])) return end;
  Pos k = end;
  while (k > 0 && Es_Cifra(s[k - 1])) --k;
  if (k > 0 && s[k - 1] == '-' && (k == 1 || !Es_Cifra(s[k - 2]))) --k;
  return k;
}

double Evalua(std::string s);

// Innermost parentheses first. A ")" with no "(" before it is taken as opened
// at the start of the text, a "(" with no ")" after it as closed at the end.
void Quita_Parentesis(std::string& s) {
  for (size_t guarda = s.size() + 1; guarda > 0; --guarda) {
    Pos abre = static_cast<Pos>(s.rfind('('));
    Pos cierra;
    if (abre != No) {
      size_t c = s.find(')', static_cast<size_t>(abre));
      cierra = c == std::string::npos ? static_cast<Pos>(s.size()) : static_cast<Pos>(c);
    } else {
      size_t c = s.find(')');
      if (c == std::string::npos) return;
      cierra = static_cast<Pos>(c);
    }
    // The inner text holds no parenthesis, so this recursion is one level deep.
    double v = Evalua(std::string(Trozo(s, abre + 1, cierra - 1)));
    Reemplaza(s, abre < 0 ? 0 : abre, cierra, Imprime(v));
  }
}

// "cos" and "sin" (radians) of the number right after the name.
void Aplica_Funciones(std::string& s) {
  for (size_t guarda = s.size() + 1; guarda > 0; --guarda) {
    size_t p = s.find("cos");
    const bool coseno = p != std::string::npos;
    if (!coseno) p = s.find("sin");
    if (p == std::string::npos) return;
    const Pos ini = static_cast<Pos>(p) + 3;
    const Pos fin = Fin_Numero(s, ini);
    const double x = Lee(Trozo(s, ini, fin));
    Reemplaza(s, static_cast<Pos>(p), fin, Imprime(coseno ? std::cos(x) : std::sin(x)));
  }
}

// "==", "<=" or ">=". One at the very start of the text ends the step.
void Opera_Comparacion(std::string& s, std::string_view op) {
  for (size_t guarda = s.size() + 1; guarda > 0; --guarda) {
    size_t p = s.find(op);
    if (p == std::string::npos || p == 0) return;
    const Pos pos = static_cast<Pos>(p);
    const Pos ini = Inicio_Numero(s, pos - 1);
    const Pos fin = Fin_Numero(s, pos + 2);
    const double a = Lee(Trozo(s, ini, pos - 1));
    const double b = Lee(Trozo(s, pos + 2, fin));
    bool r = op[0] == '=' ? a == b : op[0] == '<' ? a <= b : a >= b;
    Reemplaza(s, ini, fin, Imprime(r ? 1 : 0));
  }
}

// Where op is applied next. A "-" is a subtraction only after a digit or a
// point; elsewhere it is the sign of the number that follows.
Pos Busca_Operador(const std::string& s, char op) {
  if (op != '-') {
    size_t p = s.find(op);
    return p == std::string::npos ? No : static_cast<Pos>(p);
  }
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] == '-' && Es_Cifra(s[i - 1])) return static_cast<Pos>(i);
  return No;
}

// Applies one operator kind from left to right; a missing operand reads as 0.
void Opera_Binaria(std::string& s, char op) {
  for (size_t guarda = 2 * s.size() + 2; guarda > 0; --guarda) {
    const Pos p = Busca_Operador(s, op);
    if (p == No) return;
    const Pos ini = Inicio_Numero(s, p - 1);
    const Pos fin = Fin_Numero(s, p + 1);
    const double a = Lee(Trozo(s, ini, p - 1));
    const double b = Lee(Trozo(s, p + 1, fin));
    double r = 0;
    switch (op) {
      case '/': r = b == 0 ? 0 : a / b; break;
      case '*': r = a * b; break;
      case '+': r = a + b; break;
      case '-': r = a - b; break;
      case '<': r = a < b ? 1 : 0; break;
      case '>': r = a > b ? 1 : 0; break;
    }
    Reemplaza(s, ini, fin, Imprime(r));
  }
}

double Evalua(std::string s) {
  s = Sin_Blancos(s);
  Quita_Parentesis(s);
  Aplica_Funciones(s);
  for (std::string_view op : {"==", "<=", ">="}) Opera_Comparacion(s, op);
  for (char op : {'/', '*', '+', '-', '<', '>'}) Opera_Binaria(s, op);
  return Lee(s);
}

std::string Texto(const vector3D& v) {
  return "[" + Imprime(v.x) + "," + Imprime(v.y) + "," + Imprime(v.z) + "]";
}

// "[x,y,z]": the text up to the first "]" is split at "," into at most three
// fields (empty fields kept, the rest going into the third one).
int Lee_Vector(vector3D& v, const std::string& t) {
  if (t.size() < 3 || t.front() != '[' || t.back() != ']') return 0;
  const std::string dentro = t.substr(1, t.find(']') - 1);
  std::string campos[3];
  int n = 0;
  size_t s = 0;
  for (size_t j = 0; j < dentro.size(); ++j) {
    if (dentro[j] == ',' && n < 3) {
      campos[n++] = dentro.substr(s, j - s);
      s = j + 1;
    }
  }
  if (n < 3 && s != dentro.size())
    campos[n++] = dentro.substr(s);
  else if (n == 3 && s < dentro.size())
    campos[2] += dentro.substr(s - 1);
  if (n != 3) return 0;
  v.x = Evalua(campos[0]);
  v.y = Evalua(campos[1]);
  v.z = Evalua(campos[2]);
  return 1;
}

// First op outside square brackets at or after desde; "[" opens, the next "]"
// closes (and is itself outside).
Pos Busca_Fuera_Corchetes(const std::string& s, char op, size_t desde) {
  bool dentro = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '[')
      dentro = true;
    else if (c == ']')
      dentro = false;
    else if (!dentro && c == op && i >= desde)
      return static_cast<Pos>(i);
  }
  return No;
}

// Sums or differences of bracketed vectors, left to right. An operand that is
// not a well-formed vector counts as (0,0,0).
void Opera_Vectores(std::string& s, char op) {
  for (size_t guarda = s.size() + 1; guarda > 0; --guarda) {
    const Pos p = Busca_Fuera_Corchetes(s, op, op == '-' ? 1 : 0);
    if (p == No) return;
    Pos ini = 0;
    if (p > 0) {
      size_t c = s.rfind('[', static_cast<size_t>(p - 1));
      if (c != std::string::npos) ini = static_cast<Pos>(c);
    }
    size_t c = s.find(']', static_cast<size_t>(p + 1));
    const Pos fin = c == std::string::npos ? static_cast<Pos>(s.size()) - 1 : static_cast<Pos>(c);
    vector3D a(0, 0, 0), b(0, 0, 0);
    Lee_Vector(a, std::string(Trozo(s, ini, p - 1)));
    Lee_Vector(b, std::string(Trozo(s, p + 1, fin)));
    Reemplaza(s, ini, fin, Texto(op == '+' ? a.Suma(b) : a.Resta(b)));
  }
}

}  // namespace

int Evalua_Formula(const DString& text, vector3D& v) {
  std::string s = Sin_Blancos(text.Texto());
  Opera_Vectores(s, '+');
  Opera_Vectores(s, '-');
  Lee_Vector(v, s);
  return 1;
}

int Lee_Vector_Formula(vector3D& v, const DString& text) { return Lee_Vector(v, text.Texto()); }

double Evalua_Expresion(const DString& text) { return Evalua(text.Texto()); }

DString Texto_Vector(const vector3D& v) { return DString(Texto(v).c_str()); }
