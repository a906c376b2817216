#include "Vetrascript_base.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace {

[[noreturn]] void Falla_Sintaxis() { throw TXErrorScript("Syntax Error"); }

// The order of the binary passes: every operator kind has a pass of its own.
// "&&" and "||" come right after the comparisons.
constexpr int32_t kOrden_Binarios[] = {
    kTk_Por,       kTk_Divide,      kTk_Mas,       kTk_Menos,         kTk_Igual,      kTk_Mayor,
    kTk_Menor,     kTk_Mayor_Igual, kTk_Menor_Igual, kTk_Distinto,    kTk_Y,          kTk_O,
    kTk_Anade,     kTk_Extrae,      kTk_Mas_Igual, kTk_Menos_Igual,   kTk_Por_Igual,  kTk_Divide_Igual,
    kTk_Asigna,    kTk_Modulo};

// Each binary operator's place in that order (-1: not a binary operator), and
// the binary operators as a set of kinds.
struct Orden_Binarios {
  int8_t lugar[64];
  uint64_t todos = 0;
  constexpr Orden_Binarios() : lugar{} {
    for (auto& l : lugar) l = -1;
    for (size_t i = 0; i < std::size(kOrden_Binarios); ++i) {
      lugar[kOrden_Binarios[i]] = int8_t(i);
      todos |= uint64_t(1) << kOrden_Binarios[i];
    }
  }
};
constexpr Orden_Binarios kOrden{};

// The parameter or argument at i of a group: the child, or the child of its
// "item," node.
const TTokenCS& Desenvuelve(const TTokenCS& grupo, int32_t i) {
  const TTokenCS& h = grupo.Hijo(i);
  return h.Tipo == kTk_Item ? h.Hijo(0) : h;
}

// What "<<" appends for a value: a number within 1e-9 of an integer as that
// integer, anything else as its text.
std::string_view Texto_Anadido(const TTokenCS& b, char (&buf)[64]) {
  if (b.Tipo != kTk_Numero) return b.Simbolo.Vista();
  const double x = b.Numero();
  const double entero = std::round(x);
  if (!(std::fabs(x - entero) < 1e-9)) return b.Texto().Vista();
  std::to_chars_result r;
  if (std::fabs(entero) < 9.0e18) r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(entero));
  else r = std::to_chars(buf, buf + sizeof buf, entero, std::chars_format::fixed, 0);
  return std::string_view(buf, size_t(r.ptr - buf));
}

// An operand's value: the token itself, or the value of a name (only names
// are changed by resolving them).
class Operando {
 public:
  Operando(TVetraScriptBase& s, const TTokenCS& t) : t_(&t) {
    if (t.Tipo != kTk_Palabra && t.Tipo != kTk_Dotword) return;
    s.Resuelve_Valor(t, valor_);
    t_ = &valor_;
  }
  const TTokenCS& operator*() const { return *t_; }

 private:
  const TTokenCS* t_;
  TTokenCS valor_;
};

// The stack room a script run leaves unused: enough for the frames between two
// checks, the unwinding of the error and the texts of its message.
const char* Limite_Pila_Hilo() {
  thread_local const char* limite = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return static_cast<const char*>(nullptr);
    void* base = nullptr;
    size_t tam = 0;
    const char* l = nullptr;
    if (pthread_attr_getstack(&attr, &base, &tam) == 0 && base) {
      const size_t reserva = std::min<size_t>(size_t(1) << 20, tam / 4);
      l = static_cast<const char*>(base) + reserva;
    }
    pthread_attr_destroy(&attr);
    return l;
  }();
  return limite;
}

// Makes the texts of the computed numbers in the tree.
void Haz_Textos(const TTokenCS& t) {
  (void)t.Texto();
  for (const auto& h : t.Hijos) Haz_Textos(*h);
}

// The values and lists of reductions that ended on this thread, kept for the
// next ones. Trivially destructible: an element let go after the thread's
// own destructors ran deletes its value instead.
struct Reserva_Hilo {
  std::vector<TTokenCS*> valores;
  std::vector<TVetraScriptBase::TReduccion> listas;
  ~Reserva_Hilo() {
    for (TTokenCS* t : valores) delete t;
    valores.clear();
    listas.clear();
  }
};
constexpr size_t kMax_Valores_Reserva = 256;
const DString kSin_Texto;
constexpr size_t kMax_Listas_Reserva = 64;
thread_local bool reserva_cerrada = false;
Reserva_Hilo& Reserva() {
  thread_local struct Guarda : Reserva_Hilo {
    ~Guarda() { reserva_cerrada = true; }
  } r;
  return r;
}

// The list a node is reduced over: taken from the reserve, given back empty
// with its room when the reduction ends.
class Lista_Reduccion {
 public:
  Lista_Reduccion() {
    if (reserva_cerrada) return;
    auto& l = Reserva().listas;
    if (l.empty()) return;
    v = std::move(l.back());
    l.pop_back();
  }
  ~Lista_Reduccion() {
    v.clear();
    if (reserva_cerrada || v.capacity() == 0 || v.capacity() > 64) return;
    auto& l = Reserva().listas;
    if (l.size() < kMax_Listas_Reserva) l.push_back(std::move(v));
  }
  Lista_Reduccion(const Lista_Reduccion&) = delete;
  Lista_Reduccion& operator=(const Lista_Reduccion&) = delete;
  TVetraScriptBase::TReduccion v;
};

// Restores the call depth and the stack limit however a run or a call ends.
struct Guarda_Entero {
  int& valor;
  int antes;
  explicit Guarda_Entero(int& v) : valor(v), antes(v) {}
  ~Guarda_Entero() { valor = antes; }
};

}  // namespace

// Inlined into its callers: a deep recursion passes through it twice a level.
[[gnu::always_inline]] inline std::unique_ptr<TTokenCS> TVetraScriptBase::Valor_Nodo(const TTokenCS& nodo) {
  Lista_Reduccion l;
  if (!Reduce(nodo, l.v)) return std::make_unique<TTokenCS>(nodo);
  return l.v[0].Suelta();
}

// ---------------------------------------------------------------------------
// Running

bool TVetraScriptBase::Ejecuta(const DString& texto, DString& error) {
  // A run started by the host inside another run gives the outer run its
  // functions back when it ends; a run of its own leaves none.
  TTokenCS* const anteriores = Funciones;
  TTokenCS raiz;
  bool ok = false;
  try {
    Analiza_Script(texto, raiz);
    Ejecuta_Arbol(raiz);
    ok = true;
  } catch (const TXExitScript&) {
    ok = true;
  } catch (const TXErrorScript& e) {
    error = e.Mensaje;
  } catch (...) {
    error = "Undef Error in TVetraScriptBase::Ejecuta";
  }
  Funciones = anteriores;
  return ok;
}

void TVetraScriptBase::Ejecuta_Arbol(TTokenCS& raiz) {
  struct Fin_Run {
    TVetraScriptBase& s;
    TTokenCS* funciones;
    const char* limite;
    uint64_t ejecucion;
    ~Fin_Run() {
      s.Funciones = funciones;
      s.limite_pila_ = limite;
      s.ejecucion_ = ejecucion;
      s.retorno_.reset();
    }
  } fin{*this, Funciones, limite_pila_, ejecucion_};
  static std::atomic<uint64_t> ejecuciones{0};
  ejecucion_ = ++ejecuciones;
  Guarda_Entero profundidad(profundidad_llamadas_);
  profundidad_llamadas_ = 0;
  if (!limite_pila_) limite_pila_ = Limite_Pila_Hilo();
  retorno_.reset();
  Busca_Funciones(raiz);
  Ejecuta_Token(raiz);
  // A return outside any function ends the run through its caller.
  if (retorno_) {
    Haz_Textos(*retorno_);
    throw TXReturnToken{std::exchange(retorno_, nullptr)};
  }
}

void TVetraScriptBase::Comprueba(bool condicion, const char* texto) {
  if (!condicion) throw TXErrorScript(texto);
}

void TVetraScriptBase::Comprueba_Pila() const {
  if (limite_pila_ && static_cast<const char*>(__builtin_frame_address(0)) < limite_pila_)
    throw TXErrorScript("Too many nested calls");
}

void TVetraScriptBase::Comprueba_Longitud(int64_t n) const {
  if (n > Longitud_Maxima_Cadena) throw TXErrorScript("String too long");
}

void TVetraScriptBase::Ejecuta_Token(const TTokenCS& nodo) {
  Comprueba_Pila();
  switch (nodo.Tipo) {
    case kTk_Bloque: Ejecuta_Bloque(nodo); break;
    case kTk_Linea: Ejecuta_Linea(nodo); break;
    case kTk_Funciones: break;
    default: throw TXErrorScript("Unknown token to execute");
  }
}

void TVetraScriptBase::Ejecuta_Bloque(const TTokenCS& nodo) {
  for (int32_t i = 0; i < nodo.Num_Hijos() && !retorno_; ++i) Ejecuta_Token(nodo.Hijo(i));
}

void TVetraScriptBase::Ejecuta_Linea(const TTokenCS& nodo) {
  if (nodo.Num_Hijos() == 0) return;
  const TTokenCS& clave = nodo.Hijo(0);
  switch (clave.Tipo) {
    case kTk_Bloque:
      Ejecuta_Bloque(nodo);
      break;
    case kTk_For: {
      const TTokenCS& partes = clave.Hijo(0);
      const TTokenCS& inicio = partes.Hijo(0);
      const TTokenCS& condicion = partes.Hijo(1);
      const TTokenCS& paso = partes.Hijo(2);
      const TTokenCS& cuerpo = clave.Hijo(1);
      Ejecuta_Token(inicio);
      while (!retorno_ && Evalua_Condicion(condicion)) {
        Ejecuta_Token(cuerpo);
        if (retorno_) break;
        Ejecuta_Token(paso);
      }
      break;
    }
    case kTk_While: {
      const TTokenCS& condicion = clave.Hijo(0);
      const TTokenCS& cuerpo = clave.Hijo(1);
      while (!retorno_ && Evalua_Condicion(condicion)) Ejecuta_Token(cuerpo);
      break;
    }
    case kTk_If:
      if (Evalua_Condicion(clave.Hijo(0))) Ejecuta_Token(clave.Hijo(1));
      else if (clave.Existe_Hijo(3)) Ejecuta_Token(clave.Hijo(3));
      break;
    case kTk_Do: {
      const TTokenCS& cuerpo = clave.Hijo(0);
      const TTokenCS& condicion = clave.Hijo(2);
      do Ejecuta_Token(cuerpo);
      while (!retorno_ && Evalua_Condicion(condicion));
      break;
    }
    case kTk_Return:
      Ejecuta_Return(clave);
      break;
    default:
      Ejecuta_Expresion(nodo);
  }
}

void TVetraScriptBase::Ejecuta_Return(const TTokenCS& nodo) {
  retorno_ = std::shared_ptr<TTokenCS>(Valor_Nodo(nodo));
}

void TVetraScriptBase::Ejecuta_Expresion(const TTokenCS& nodo) {
  Lista_Reduccion l;
  Reduce(nodo, l.v);
}

void TVetraScriptBase::Busca_Funciones(TTokenCS& raiz) {
  Funciones = nullptr;
  indice_de_ = nullptr;
  for (auto& h : raiz.Hijos)
    if (h->Tipo == kTk_Funciones) Funciones = h.get();
}

const TTokenCS* TVetraScriptBase::Busca_Funcion(const TTokenCS& nombre) const {
  // Only a plain word names a declared function (a dotword has no text).
  if (!Funciones || nombre.Tipo != kTk_Palabra) return nullptr;
  if (indice_de_ != Funciones) {
    // Built on the first call of the run (or after a nested run gave the
    // functions back); the first declaration of a name wins.
    auto& self = const_cast<TVetraScriptBase&>(*this);
    self.indice_funciones_.clear();
    for (const auto& d : Funciones->Hijos)
      if (d->Tipo == kTk_Funcion && d->Num_Hijos() == 3)
        self.indice_funciones_.emplace(d->Hijos[0]->Simbolo.Vista(), d.get());
    self.indice_de_ = Funciones;
  }
  const auto it = indice_funciones_.find(nombre.Simbolo.Vista());
  return it == indice_funciones_.end() ? nullptr : it->second;
}

void TVetraScriptBase::Resuelve_Valor(const TTokenCS& nombre, TTokenCS& valor) {
  valor.Copia(nombre);
  Resuelve_Token(valor, true);
}

bool TVetraScriptBase::Evalua_Condicion(const TTokenCS& nodo) {
  Lista_Reduccion l;
  const TTokenCS* valor = Reduce(nodo, l.v) ? &*l.v[0] : &nodo;
  TTokenCS resuelto;
  if (valor->Tipo == kTk_Palabra) {
    Resuelve_Valor(*valor, resuelto);
    valor = &resuelto;
  }
  switch (valor->Tipo) {
    case kTk_Numero: return valor->Entero_Texto() != 0;
    case kTk_Cadena: return !valor->Simbolo.Es_Vacia();
    case kTk_Objeto: return true;
    default: Falla_Sintaxis();
  }
}

// ---------------------------------------------------------------------------
// Calls

void TVetraScriptBase::Ejecuta_Llamada(TTokenCS& nombre, const TTokenCS& grupo, TTokenCS& resultado) {
  // The arguments' values go into a group of their own (on the heap: a
  // recursion's frames stay small).
  const auto argumentos = std::make_unique<TTokenCS>(grupo.Tipo, grupo.Simbolo, grupo.Inicio, grupo.Fin);
  argumentos->Con_Hijos = grupo.Con_Hijos;
  if (grupo.Num_Hijos() > 0) {
    if (grupo.Hijos[0]->Tipo == kTk_Item) {
      argumentos->Hijos.reserve(grupo.Hijos.size());
      for (const auto& h : grupo.Hijos) argumentos->Hijos.push_back(Valor_Nodo(*h));
    } else {
      argumentos->Hijos.push_back(Valor_Nodo(grupo));
    }
  }
  resultado.Inicio = nombre.Inicio;
  resultado.Fin = grupo.Fin;
  if (const TTokenCS* decl = Busca_Funcion(nombre)) {
    Ejecuta_Funcion_Declarada(*decl, *argumentos, resultado);
    return;
  }
  // The host reads its arguments' texts.
  Haz_Textos(*argumentos);
  Ejecuta_Funcion(nombre, *argumentos, resultado);
}

void TVetraScriptBase::Asigna_Parametros(const TTokenCS& parametros, TTokenCS& argumentos) {
  for (int32_t i = 0; i < parametros.Num_Hijos(); ++i) {
    TTokenCS& formal = const_cast<TTokenCS&>(Desenvuelve(parametros, i));
    TTokenCS& valor = const_cast<TTokenCS&>(Desenvuelve(argumentos, i));
    TTokenCS nada;
    Asigna_Token(formal, valor, nada);
  }
}

void TVetraScriptBase::Ejecuta_Funcion_Declarada(const TTokenCS& decl, TTokenCS& argumentos, TTokenCS& resultado) {
  if (decl.Num_Hijos() != 3) Falla_Sintaxis();
  const TTokenCS& parametros = decl.Hijo(1);
  if (parametros.Num_Hijos() != argumentos.Num_Hijos())
    throw TXErrorScript("Wrong number of variables in call to declfunction");
  // Recursion overwrites the parameters (they are the interpreter's variables)
  // and would otherwise run until the stack is exhausted.
  if (profundidad_llamadas_ >= kProfundidad_Maxima_Script) throw TXErrorScript("Too many nested calls");
  Guarda_Entero profundidad(profundidad_llamadas_);
  ++profundidad_llamadas_;
  Asigna_Parametros(parametros, argumentos);
  const int32_t inicio = resultado.Inicio, fin = resultado.Fin;
  Ejecuta_Token(decl.Hijo(2));
  if (retorno_) {
    const std::shared_ptr<TTokenCS> r = std::exchange(retorno_, nullptr);
    if (r.use_count() == 1) resultado = std::move(*r);
    else resultado.Copia(*r);
    resultado.Inicio = inicio;
    resultado.Fin = fin;
  }
}

// ---------------------------------------------------------------------------
// Expression reduction

std::unique_ptr<TTokenCS> TElementoReduccion::Suelta() {
  if (propio_) {
    t_ = nullptr;
    return std::move(propio_);
  }
  auto p = Nuevo();
  p->Copia(*std::exchange(t_, nullptr));
  return p;
}

TTokenCS& TElementoReduccion::Modificable() {
  if (!propio_) {
    propio_ = Nuevo();
    propio_->Copia(*t_);
    t_ = propio_.get();
  }
  return *t_;
}

std::unique_ptr<TTokenCS> TElementoReduccion::Nuevo() {
  if (!reserva_cerrada) {
    auto& r = Reserva().valores;
    if (!r.empty()) {
      std::unique_ptr<TTokenCS> p(r.back());
      r.pop_back();
      return p;
    }
  }
  return std::make_unique<TTokenCS>();
}

void TElementoReduccion::Recicla(std::unique_ptr<TTokenCS> valor) noexcept {
  if (reserva_cerrada) return;
  auto& r = Reserva().valores;
  if (r.size() >= kMax_Valores_Reserva || r.capacity() == 0) {
    if (r.capacity() != 0) return;
    try {
      r.reserve(kMax_Valores_Reserva);
    } catch (...) {
      return;
    }
  }
  // Kept as a new token would be: no text, children, positions or number (a
  // short text's block stays for the next value's text).
  TTokenCS& t = *valor;
  if (!t.Hijos.empty()) t.Hijos.clear();
  t.Con_Hijos = false;
  if (t.Simbolo.Capacidad() > 64) t.Simbolo = DString();
  t.Pon_Simbolo(kTk_Nulo, kSin_Texto);
  t.Inicio = t.Fin = -1;
  t.Cache = nullptr;
  r.push_back(valor.release());
}

namespace {

using Reduccion = TVetraScriptBase::TReduccion;

bool Contiene(const Reduccion& v, int32_t tipo) {
  for (const auto& h : v)
    if (h->Tipo == tipo) return true;
  return false;
}

// A syntax error naming the node (its description when descrito is set) and
// its tree with the children it has so far. Out of line: the frames of a deep
// recursion hold none of its locals.
[[noreturn, gnu::noinline, gnu::cold]] void Falla_Reduccion(const char* antes, const TTokenCS* descrito,
                                                            const TTokenCS& nodo, const Reduccion& v) {
  std::string s(antes);
  if (descrito) {
    s += TTokenCS::Descripcion(*descrito).Vista();
    s += ' ';
  }
  s += TTokenCS::Nombre_Tipo(nodo, true).Vista();
  for (const auto& h : v) {
    if (!h) continue;
    s += ' ';
    s += TTokenCS::Texto_Arbol(*h).Vista();
  }
  throw TXErrorScript(DString(std::string_view(s)));
}

// a[i] is the call a.Elem(i). Out of line: a deep recursion's frames hold
// none of its locals.
[[gnu::noinline]] void Expande_Indices(Reduccion& v) {
  Reduccion expandida;
  expandida.reserve(v.size() + 4);
  for (auto& h : v) {
    if (h->Tipo == kTk_Indice) {
      expandida.emplace_back(std::make_unique<TTokenCS>(kTk_Punto, DString(), h->Inicio, h->Inicio));
      expandida.emplace_back(std::make_unique<TTokenCS>(kTk_Palabra, DString("Elem"), h->Inicio, h->Inicio));
      h.Modificable().Tipo = kTk_Llamada;
    }
    expandida.push_back(std::move(h));
  }
  v = std::move(expandida);
}

// "a . b" (or "a.b . c") joined into one dotword at antes.
[[gnu::noinline]] void Une_Dotword(TElementoReduccion& antes, TElementoReduccion& despues) {
  if (antes->Tipo == kTk_Dotword) {
    TTokenCS& d = antes.Modificable();
    d.Fin = despues->Fin;
    d.Anade_Hijo(despues.Suelta());
  } else {
    auto d = std::make_unique<TTokenCS>(kTk_Dotword, DString(), antes->Inicio, despues->Fin);
    d->Anade_Hijo(antes.Suelta());
    d->Anade_Hijo(despues.Suelta());
    antes = TElementoReduccion(std::move(d));
  }
}

}  // namespace

void TVetraScriptBase::Evalua(TTokenCS& nodo, bool reemplaza) {
  TReduccion v;
  if (!Reduce(nodo, v)) return;
  std::unique_ptr<TTokenCS> unico = v[0].Suelta();
  v.clear();
  if (!reemplaza) {
    nodo.Hijos.clear();
    nodo.Hijos.push_back(std::move(unico));
    return;
  }
  nodo.Toma_Valor(*unico);
  nodo.Inicio = unico->Inicio;
  nodo.Fin = unico->Fin;
  nodo.Con_Hijos = unico->Con_Hijos;
  nodo.Hijos = std::move(unico->Hijos);
}

bool TVetraScriptBase::Reduce(const TTokenCS& nodo, TReduccion& v) {
  Comprueba_Pila();
  if (Callback_Depuracion) Callback_Depuracion(const_cast<TTokenCS&>(nodo));
  if (!nodo.Con_Hijos) return false;
  v.clear();
  v.reserve(nodo.Hijos.size());
  // The kinds among the children: the passes only take operators away, so a
  // pass whose operator is not here has nothing to do.
  uint64_t hay = 0;
  for (const auto& h : nodo.Hijos) {
    hay |= h->Tipo >= 0 && h->Tipo < 64 ? uint64_t(1) << h->Tipo : 0;
    v.emplace_back(*h);
  }
  const auto Hay = [hay](int32_t tipo) { return (hay >> tipo & 1) != 0; };
  if (Hay(kTk_Indice) || Hay(kTk_Punto) || Hay(kTk_Llamada)) Reduce_Puntos_Y_Llamadas(nodo, v);
  if (Hay(kTk_Grupo)) Reduce_Grupos(v);
  if (Hay(kTk_Incremento)) Reduce_Incremento(v, kTk_Incremento);
  if (Hay(kTk_Decremento)) Reduce_Incremento(v, kTk_Decremento);
  if (Hay(kTk_No) || Hay(kTk_Menos)) Reduce_Unarios(v);
  // The passes of the operators present, in the fixed order.
  if (uint64_t quedan = hay & kOrden.todos) {
    int32_t ops[std::size(kOrden_Binarios)];
    int n = 0;
    for (; quedan; quedan &= quedan - 1) {
      const int32_t op = __builtin_ctzll(quedan);
      int i = n++;
      for (; i > 0 && kOrden.lugar[ops[i - 1]] > kOrden.lugar[op]; --i) ops[i] = ops[i - 1];
      ops[i] = op;
    }
    for (int i = 0; i < n; ++i) Reduce_Binario(v, ops[i]);
  }
  if (v.size() != 1) Falla_Reduccion("Syntax Error in ", &nodo, nodo, v);
  return true;
}

void TVetraScriptBase::Reduce_Puntos_Y_Llamadas(const TTokenCS& nodo, TReduccion& v) {
  if (!Contiene(v, kTk_Indice) && !Contiene(v, kTk_Punto) && !Contiene(v, kTk_Llamada)) return;
  if (Contiene(v, kTk_Indice)) Expande_Indices(v);
  Lista_Reduccion l;
  TReduccion& salida = l.v;
  salida.reserve(v.size());
  for (size_t k = 0; k < v.size(); ++k) {
    TElementoReduccion& t = v[k];
    if (t->Tipo == kTk_Punto) {
      if (salida.empty() || k + 1 == v.size()) {
        // The node is put back together for the message.
        for (auto& r : v)
          if (r) salida.push_back(std::move(r));
        Falla_Reduccion("Syntax Error ", nullptr, nodo, salida);
      }
      Une_Dotword(salida.back(), v[k + 1]);
      ++k;
    } else if (t->Tipo == kTk_Llamada) {
      if (salida.empty()) Falla_Sintaxis();
      auto resultado = TElementoReduccion::Nuevo();
      Ejecuta_Llamada(*salida.back(), *t, *resultado);
      salida.back() = TElementoReduccion(std::move(resultado));
    } else {
      salida.push_back(std::move(t));
    }
  }
  // The list read goes back to the reserve.
  v.swap(salida);
}

void TVetraScriptBase::Reduce_Grupos(TReduccion& v) {
  for (auto& h : v) {
    if (h->Tipo != kTk_Grupo) continue;
    if (h->Num_Hijos() == 0) Falla_Sintaxis();
    h = TElementoReduccion(Valor_Nodo(*h));
  }
}

void TVetraScriptBase::Reduce_Incremento(TReduccion& v, int32_t operador) {
  if (!Contiene(v, operador)) return;
  size_t w = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k]->Tipo != operador) {
      if (w != k) v[w] = std::move(v[k]);
      ++w;
      continue;
    }
    if (w == 0 || v[w - 1]->Tipo != kTk_Palabra) Falla_Sintaxis();
    TTokenCS& variable = *v[w - 1];
    TTokenCS valor;
    Resuelve_Valor(variable, valor);
    if (valor.Tipo != kTk_Numero) Falla_Sintaxis();
    auto nuevo = TElementoReduccion::Nuevo();
    nuevo->Pon_Valor(valor.Numero() + (operador == kTk_Incremento ? 1 : -1));
    nuevo->Inicio = variable.Inicio;
    nuevo->Fin = v[k]->Fin;
    TTokenCS asignado(*nuevo), nada;
    Asigna_Token(variable, asignado, nada);
    v[w - 1] = TElementoReduccion(std::move(nuevo));
  }
  v.resize(w);
}

void TVetraScriptBase::Reduce_Unarios(TReduccion& v) {
  if (!Contiene(v, kTk_No) && !Contiene(v, kTk_Menos)) return;
  size_t w = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    TElementoReduccion& t = v[k];
    const bool ultimo = k + 1 == v.size();
    if (t->Tipo == kTk_No && !ultimo) {
      TTokenCS& siguiente = v[k + 1].Modificable();
      Resuelve_Token(siguiente, true);
      if (siguiente.Tipo != kTk_Numero) Falla_Sintaxis();
      siguiente.Pon_Valor(std::trunc(siguiente.Numero()) == 0 ? 1 : 0);
      siguiente.Inicio = t->Inicio;
      v[w++] = std::move(v[k + 1]);
      ++k;
      continue;
    }
    if (t->Tipo == kTk_Menos && !ultimo) {
      const int32_t antes = w == 0 ? kTk_Nulo : v[w - 1]->Tipo;
      const int32_t despues = v[k + 1]->Tipo;
      const bool unario = (w == 0 || (antes != kTk_Numero && antes != kTk_Palabra)) &&
                          (despues == kTk_Numero || despues == kTk_Palabra);
      if (unario) {
        TTokenCS& siguiente = v[k + 1].Modificable();
        Resuelve_Token(siguiente, true);
        if (siguiente.Tipo != kTk_Numero) Falla_Sintaxis();
        siguiente.Pon_Valor(-siguiente.Numero());
        siguiente.Inicio = t->Inicio;
        v[w++] = std::move(v[k + 1]);
        ++k;
        continue;
      }
    }
    if (w != k) v[w] = std::move(t);
    ++w;
  }
  v.resize(w);
}

bool TVetraScriptBase::Anade_En_Sitio(const TTokenCS& palabra, std::string_view pieza) {
  if (palabra.Tipo != kTk_Palabra) return false;
  const TTextoVariable v = Texto_Variable(palabra);
  if (!v.Texto || !v.Longitud) return false;
  DString& s = *v.Texto;
  int32_t& n = *v.Longitud;
  // A length that cannot be the text's own is counted again.
  if (n < 0 || n > s.Capacidad() || s.Texto()[n] != 0) n = s.Longitud();
  Comprueba_Longitud(int64_t(n) + int64_t(pieza.size()));
  const int m = int(pieza.size());
  char* p = s.Buffer(n + m);
  if (m) std::memcpy(p + n, pieza.data(), size_t(m));
  p[n + m] = 0;
  n += m;
  return true;
}

// "s = s + t" on a string variable s and a string t appends t to s in place;
// the node is then what the assignment leaves. Any other form, or other
// kinds of value, is left to the passes.
bool TVetraScriptBase::Suma_En_Sitio(TReduccion& v) {
  if (v.size() != 5 || v[0]->Tipo != kTk_Palabra || v[1]->Tipo != kTk_Asigna || v[2]->Tipo != kTk_Palabra ||
      v[3]->Tipo != kTk_Mas || v[0]->Simbolo != v[2]->Simbolo)
    return false;
  // Only a name or a string can be a string (values of other kinds resolve
  // to themselves).
  const int32_t tipo = v[4]->Tipo;
  if (tipo != kTk_Palabra && tipo != kTk_Dotword && tipo != kTk_Cadena) return false;
  TTokenCS b;
  Resuelve_Valor(*v[4], b);
  if (b.Tipo != kTk_Cadena || !Anade_En_Sitio(*v[2], b.Simbolo.Vista())) return false;
  auto r = TElementoReduccion::Nuevo();
  r->Tipo = kTk_Alfanum;
  r->Inicio = v[0]->Inicio;
  r->Fin = v[4]->Fin;
  v.clear();
  v.emplace_back(std::move(r));
  return true;
}

void TVetraScriptBase::Reduce_Binario(TReduccion& v, int32_t operador) {
  if (!Contiene(v, operador)) return;
  if (operador == kTk_Mas && Suma_En_Sitio(v)) return;
  // Compacted in place: the operands w - 1 and k + 1 of each operator k
  // become the one result at w - 1.
  size_t w = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k]->Tipo != operador) {
      if (w != k) v[w] = std::move(v[k]);
      ++w;
      continue;
    }
    if (w == 0 || k + 1 == v.size()) Falla_Sintaxis();
    auto resultado = TElementoReduccion::Nuevo();
    Opera_Binario(*v[k], *v[w - 1], *v[k + 1], *resultado);
    resultado->Inicio = v[w - 1]->Inicio;
    resultado->Fin = v[k + 1]->Fin;
    v[w - 1] = TElementoReduccion(std::move(resultado));
    ++k;
  }
  v.resize(w);
}

void TVetraScriptBase::Opera_Binario(const TTokenCS& operador, TTokenCS& izquierda, TTokenCS& derecha,
                                     TTokenCS& resultado) {
  const int32_t op = operador.Tipo;
  if (op == kTk_Asigna) {
    // The operand is this evaluation's own: the host may take it as it is.
    Asigna_Token(izquierda, derecha, resultado);
    return;
  }
  if (op == kTk_Anade && izquierda.Tipo == kTk_Palabra) {
    // A string variable grows where it is: the whole text is never copied.
    const Operando b(*this, derecha);
    char buf[64];
    if (Anade_En_Sitio(izquierda, Texto_Anadido(*b, buf))) {
      resultado.Copia(izquierda);
      return;
    }
  }
  const Operando oa(*this, izquierda), ob(*this, derecha);
  const TTokenCS& a = *oa;
  const TTokenCS& b = *ob;
  if (op == kTk_Anade && a.Tipo == kTk_Cadena) {
    std::string texto(a.Simbolo.Vista());
    char buf[64];
    texto += Texto_Anadido(b, buf);
    Comprueba_Longitud(int64_t(texto.size()));
    TTokenCS valor, nada;
    valor.Pon_Texto(DString(std::string_view(texto)));
    Asigna_Token(izquierda, valor, nada);
    resultado.Copia(izquierda);
    return;
  }
  if (a.Tipo != b.Tipo) Falla_Sintaxis();
  if (a.Tipo == kTk_Numero) {
    resultado.Pon_Valor(Opera_Numeros(op, a.Numero(), b.Numero()));
    if (op >= kTk_Mas_Igual && op <= kTk_Divide_Igual) {
      TTokenCS valor(resultado), nada;
      Asigna_Token(izquierda, valor, nada);
      resultado.Copia(izquierda);
    }
    return;
  }
  if (a.Tipo == kTk_Cadena) {
    Opera_Cadenas(op, a.Simbolo, b.Simbolo, resultado);
    return;
  }
  Falla_Sintaxis();
}

double TVetraScriptBase::Opera_Numeros(int32_t operador, double a, double b) {
  switch (operador) {
    case kTk_Mas:
    case kTk_Mas_Igual: return a + b;
    case kTk_Menos:
    case kTk_Menos_Igual: return a - b;
    case kTk_Por:
    case kTk_Por_Igual: return a * b;
    case kTk_Divide:
    case kTk_Divide_Igual:
      if (b == 0) throw TXErrorScript("Division by zero");
      return a / b;
    case kTk_Modulo: {
      // Integer remainder with the sign of the dividend, in floating point so
      // that no value is out of range.
      const double divisor = std::trunc(b);
      if (divisor == 0) throw TXErrorScript("Division by zero");
      return std::fmod(std::trunc(a), divisor);
    }
    case kTk_Igual: return a == b ? 1 : 0;
    case kTk_Distinto: return a != b ? 1 : 0;
    case kTk_Mayor: return a > b ? 1 : 0;
    case kTk_Mayor_Igual: return a >= b ? 1 : 0;
    case kTk_Menor: return a < b ? 1 : 0;
    case kTk_Menor_Igual: return a <= b ? 1 : 0;
    case kTk_Y: return std::trunc(a) != 0 && std::trunc(b) != 0 ? 1 : 0;
    case kTk_O: return std::trunc(a) != 0 || std::trunc(b) != 0 ? 1 : 0;
    default: Falla_Sintaxis();
  }
}

void TVetraScriptBase::Opera_Cadenas(int32_t operador, const DString& a, const DString& b, TTokenCS& resultado) {
  const std::string_view x = a.Vista(), y = b.Vista();
  if (operador == kTk_Mas) {
    Comprueba_Longitud(int64_t(x.size()) + int64_t(y.size()));
    std::string s;
    s.reserve(x.size() + y.size());
    s.append(x).append(y);
    resultado.Pon_Texto(DString(std::string_view(s)));
    return;
  }
  const int c = x.compare(y);
  bool r;
  switch (operador) {
    case kTk_Igual: r = c == 0; break;
    case kTk_Mayor: r = c > 0; break;
    case kTk_Menor: r = c < 0; break;
    case kTk_Mayor_Igual: r = c >= 0; break;
    case kTk_Menor_Igual: r = c <= 0; break;
    case kTk_Distinto: r = c != 0; break;
    default: Falla_Sintaxis();
  }
  resultado.Pon_Valor(r ? 1 : 0);
}
