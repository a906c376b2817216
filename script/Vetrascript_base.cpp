#include "Vetrascript_base.h"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

using Lista = std::vector<std::unique_ptr<TTokenCS>>;

[[noreturn]] void Falla_Sintaxis() { throw TXErrorScript("Syntax Error"); }

// The order of the binary passes: every operator kind has a pass of its own.
// "&&" and "||" come right after the comparisons.
constexpr int32_t kOrden_Binarios[] = {
    kTk_Por,       kTk_Divide,      kTk_Mas,       kTk_Menos,         kTk_Igual,      kTk_Mayor,
    kTk_Menor,     kTk_Mayor_Igual, kTk_Menor_Igual, kTk_Distinto,    kTk_Y,          kTk_O,
    kTk_Anade,     kTk_Extrae,      kTk_Mas_Igual, kTk_Menos_Igual,   kTk_Por_Igual,  kTk_Divide_Igual,
    kTk_Asigna,    kTk_Modulo};

bool Contiene(const TTokenCS& nodo, int32_t tipo) {
  for (const auto& h : nodo.Hijos)
    if (h->Tipo == tipo) return true;
  return false;
}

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

// An operand's value: the token itself, or a resolved copy of a name (only
// names are changed by resolving them).
class Operando {
 public:
  Operando(TVetraScriptBase& s, const TTokenCS& t) : t_(&t) {
    if (t.Tipo != kTk_Palabra && t.Tipo != kTk_Dotword) return;
    copia_ = std::make_unique<TTokenCS>(t);
    s.Resuelve_Token(*copia_, true);
    t_ = copia_.get();
  }
  const TTokenCS& operator*() const { return *t_; }

 private:
  const TTokenCS* t_;
  std::unique_ptr<TTokenCS> copia_;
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

// Restores the call depth and the stack limit however a run or a call ends.
struct Guarda_Entero {
  int& valor;
  int antes;
  explicit Guarda_Entero(int& v) : valor(v), antes(v) {}
  ~Guarda_Entero() { valor = antes; }
};

}  // namespace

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
    ~Fin_Run() {
      s.Funciones = funciones;
      s.limite_pila_ = limite;
      s.retorno_.reset();
    }
  } fin{*this, Funciones, limite_pila_};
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
  auto valor = std::make_shared<TTokenCS>(nodo);
  Evalua(*valor, true);
  retorno_ = std::move(valor);
}

void TVetraScriptBase::Ejecuta_Expresion(const TTokenCS& nodo) {
  TTokenCS copia(nodo);
  Evalua(copia, true);
}

void TVetraScriptBase::Busca_Funciones(TTokenCS& raiz) {
  Funciones = nullptr;
  for (auto& h : raiz.Hijos)
    if (h->Tipo == kTk_Funciones) Funciones = h.get();
}

const TTokenCS* TVetraScriptBase::Busca_Funcion(const TTokenCS& nombre) const {
  // Only a plain word names a declared function (a dotword has no text).
  if (!Funciones || nombre.Tipo != kTk_Palabra) return nullptr;
  for (const auto& d : Funciones->Hijos)
    if (d->Tipo == kTk_Funcion && d->Num_Hijos() == 3 && d->Hijos[0]->Simbolo == nombre.Simbolo) return d.get();
  return nullptr;
}

bool TVetraScriptBase::Evalua_Condicion(const TTokenCS& nodo) {
  TTokenCS copia(nodo);
  Evalua(copia, true);
  if (copia.Tipo == kTk_Palabra) Resuelve_Token(copia, true);
  switch (copia.Tipo) {
    case kTk_Numero: return copia.Entero_Texto() != 0;
    case kTk_Cadena: return !copia.Simbolo.Es_Vacia();
    case kTk_Objeto: return true;
    default: Falla_Sintaxis();
  }
}

// ---------------------------------------------------------------------------
// Calls

void TVetraScriptBase::Ejecuta_Llamada(TTokenCS& nombre, TTokenCS& grupo, TTokenCS& resultado) {
  if (grupo.Num_Hijos() > 0) {
    if (grupo.Hijos[0]->Tipo == kTk_Item) {
      for (auto& h : grupo.Hijos) Evalua(*h, true);
    } else {
      Evalua(grupo, false);
    }
  }
  resultado.Inicio = nombre.Inicio;
  resultado.Fin = grupo.Fin;
  if (const TTokenCS* decl = Busca_Funcion(nombre)) {
    Ejecuta_Funcion_Declarada(*decl, grupo, resultado);
    return;
  }
  // The host reads its arguments' texts.
  Haz_Textos(grupo);
  Ejecuta_Funcion(nombre, grupo, resultado);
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
  for (int32_t i = 0; i < parametros.Num_Hijos(); ++i) {
    TTokenCS formal(Desenvuelve(parametros, i));
    TTokenCS valor(Desenvuelve(argumentos, i));
    TTokenCS nada;
    Asigna_Token(formal, valor, nada);
  }
  const int32_t inicio = resultado.Inicio, fin = resultado.Fin;
  Ejecuta_Token(decl.Hijo(2));
  if (retorno_) {
    const std::shared_ptr<TTokenCS> r = std::exchange(retorno_, nullptr);
    resultado.Copia(*r);
    resultado.Inicio = inicio;
    resultado.Fin = fin;
  }
}

// ---------------------------------------------------------------------------
// Expression reduction

void TVetraScriptBase::Evalua(TTokenCS& nodo, bool reemplaza) {
  Comprueba_Pila();
  if (Callback_Depuracion) Callback_Depuracion(nodo);
  if (!nodo.Con_Hijos) return;
  // The kinds among the children: the passes only take operators away, so a
  // pass whose operator is not here has nothing to do.
  uint64_t hay = 0;
  for (const auto& h : nodo.Hijos) hay |= h->Tipo >= 0 && h->Tipo < 64 ? uint64_t(1) << h->Tipo : 0;
  const auto Hay = [hay](int32_t tipo) { return (hay >> tipo & 1) != 0; };
  if (Hay(kTk_Indice) || Hay(kTk_Punto) || Hay(kTk_Llamada)) Reduce_Puntos_Y_Llamadas(nodo);
  if (Hay(kTk_Grupo)) Reduce_Grupos(nodo);
  if (Hay(kTk_Incremento)) Reduce_Incremento(nodo, kTk_Incremento);
  if (Hay(kTk_Decremento)) Reduce_Incremento(nodo, kTk_Decremento);
  if (Hay(kTk_No) || Hay(kTk_Menos)) Reduce_Unarios(nodo);
  for (int32_t op : kOrden_Binarios)
    if (Hay(op)) Reduce_Binario(nodo, op);
  if (nodo.Hijos.size() != 1) {
    DString m("Syntax Error in ");
    m.Anade(TTokenCS::Descripcion(nodo));
    m.Anade_Caracter(' ');
    m.Anade(TTokenCS::Texto_Arbol(nodo));
    throw TXErrorScript(m);
  }
  if (!reemplaza) return;
  std::unique_ptr<TTokenCS> unico = std::move(nodo.Hijos[0]);
  nodo.Toma_Valor(*unico);
  nodo.Inicio = unico->Inicio;
  nodo.Fin = unico->Fin;
  nodo.Con_Hijos = unico->Con_Hijos;
  nodo.Hijos = std::move(unico->Hijos);
}

void TVetraScriptBase::Reduce_Puntos_Y_Llamadas(TTokenCS& nodo) {
  if (!Contiene(nodo, kTk_Indice) && !Contiene(nodo, kTk_Punto) && !Contiene(nodo, kTk_Llamada)) return;
  Lista& v = nodo.Hijos;
  // a[i] is the call a.Elem(i).
  if (Contiene(nodo, kTk_Indice)) {
    Lista expandida;
    expandida.reserve(v.size() + 4);
    for (auto& h : v) {
      if (h->Tipo == kTk_Indice) {
        h->Tipo = kTk_Llamada;
        expandida.push_back(std::make_unique<TTokenCS>(kTk_Punto, DString(), h->Inicio, h->Inicio));
        expandida.push_back(std::make_unique<TTokenCS>(kTk_Palabra, DString("Elem"), h->Inicio, h->Inicio));
      }
      expandida.push_back(std::move(h));
    }
    v = std::move(expandida);
  }
  Lista salida;
  salida.reserve(v.size());
  for (size_t k = 0; k < v.size(); ++k) {
    std::unique_ptr<TTokenCS>& t = v[k];
    if (t->Tipo == kTk_Punto) {
      if (salida.empty() || k + 1 == v.size()) {
        // The node is put back together for the message.
        Lista todo = std::move(salida);
        for (auto& r : v)
          if (r) todo.push_back(std::move(r));
        v = std::move(todo);
        DString m("Syntax Error ");
        m.Anade(TTokenCS::Texto_Arbol(nodo));
        throw TXErrorScript(m);
      }
      std::unique_ptr<TTokenCS>& antes = salida.back();
      std::unique_ptr<TTokenCS>& despues = v[k + 1];
      if (antes->Tipo == kTk_Dotword) {
        antes->Fin = despues->Fin;
        antes->Anade_Hijo(std::move(despues));
      } else {
        auto d = std::make_unique<TTokenCS>(kTk_Dotword, DString(), antes->Inicio, despues->Fin);
        d->Anade_Hijo(std::move(antes));
        d->Anade_Hijo(std::move(despues));
        antes = std::move(d);
      }
      ++k;
    } else if (t->Tipo == kTk_Llamada) {
      if (salida.empty()) Falla_Sintaxis();
      auto resultado = std::make_unique<TTokenCS>();
      Ejecuta_Llamada(*salida.back(), *t, *resultado);
      salida.back() = std::move(resultado);
    } else {
      salida.push_back(std::move(t));
    }
  }
  v = std::move(salida);
}

void TVetraScriptBase::Reduce_Grupos(TTokenCS& nodo) {
  for (auto& h : nodo.Hijos) {
    if (h->Tipo != kTk_Grupo) continue;
    if (h->Num_Hijos() == 0) Falla_Sintaxis();
    Evalua(*h, true);
  }
}

void TVetraScriptBase::Reduce_Incremento(TTokenCS& nodo, int32_t operador) {
  if (!Contiene(nodo, operador)) return;
  Lista& v = nodo.Hijos;
  Lista salida;
  salida.reserve(v.size());
  for (auto& t : v) {
    if (t->Tipo != operador) {
      salida.push_back(std::move(t));
      continue;
    }
    if (salida.empty() || salida.back()->Tipo != kTk_Palabra) Falla_Sintaxis();
    TTokenCS& variable = *salida.back();
    TTokenCS valor(variable);
    Resuelve_Token(valor, true);
    if (valor.Tipo != kTk_Numero) Falla_Sintaxis();
    auto nuevo = std::make_unique<TTokenCS>();
    nuevo->Pon_Valor(valor.Numero() + (operador == kTk_Incremento ? 1 : -1));
    nuevo->Inicio = variable.Inicio;
    nuevo->Fin = t->Fin;
    TTokenCS asignado(*nuevo), nada;
    Asigna_Token(variable, asignado, nada);
    salida.back() = std::move(nuevo);
  }
  v = std::move(salida);
}

void TVetraScriptBase::Reduce_Unarios(TTokenCS& nodo) {
  if (!Contiene(nodo, kTk_No) && !Contiene(nodo, kTk_Menos)) return;
  Lista& v = nodo.Hijos;
  Lista salida;
  salida.reserve(v.size());
  for (size_t k = 0; k < v.size(); ++k) {
    std::unique_ptr<TTokenCS>& t = v[k];
    const bool ultimo = k + 1 == v.size();
    if (t->Tipo == kTk_No && !ultimo) {
      TTokenCS& siguiente = *v[k + 1];
      Resuelve_Token(siguiente, true);
      if (siguiente.Tipo != kTk_Numero) Falla_Sintaxis();
      siguiente.Pon_Valor(std::trunc(siguiente.Numero()) == 0 ? 1 : 0);
      siguiente.Inicio = t->Inicio;
      salida.push_back(std::move(v[k + 1]));
      ++k;
      continue;
    }
    if (t->Tipo == kTk_Menos && !ultimo) {
      const int32_t antes = salida.empty() ? kTk_Nulo : salida.back()->Tipo;
      const int32_t despues = v[k + 1]->Tipo;
      const bool unario = (salida.empty() || (antes != kTk_Numero && antes != kTk_Palabra)) &&
                          (despues == kTk_Numero || despues == kTk_Palabra);
      if (unario) {
        TTokenCS& siguiente = *v[k + 1];
        Resuelve_Token(siguiente, true);
        if (siguiente.Tipo != kTk_Numero) Falla_Sintaxis();
        siguiente.Pon_Valor(-siguiente.Numero());
        siguiente.Inicio = t->Inicio;
        salida.push_back(std::move(v[k + 1]));
        ++k;
        continue;
      }
    }
    salida.push_back(std::move(t));
  }
  v = std::move(salida);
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
bool TVetraScriptBase::Suma_En_Sitio(TTokenCS& nodo) {
  Lista& v = nodo.Hijos;
  if (v.size() != 5 || v[0]->Tipo != kTk_Palabra || v[1]->Tipo != kTk_Asigna || v[2]->Tipo != kTk_Palabra ||
      v[3]->Tipo != kTk_Mas || v[0]->Simbolo != v[2]->Simbolo)
    return false;
  TTokenCS b(*v[4]);
  Resuelve_Token(b, true);
  if (b.Tipo != kTk_Cadena || !Anade_En_Sitio(*v[2], b.Simbolo.Vista())) return false;
  auto r = std::make_unique<TTokenCS>();
  r->Tipo = kTk_Alfanum;
  r->Inicio = v[0]->Inicio;
  r->Fin = v[4]->Fin;
  v.clear();
  v.push_back(std::move(r));
  return true;
}

void TVetraScriptBase::Reduce_Binario(TTokenCS& nodo, int32_t operador) {
  if (!Contiene(nodo, operador)) return;
  if (operador == kTk_Mas && Suma_En_Sitio(nodo)) return;
  // Compacted in place: the operands w - 1 and k + 1 of each operator k
  // become the one result at w - 1.
  Lista& v = nodo.Hijos;
  size_t w = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k]->Tipo != operador) {
      if (w != k) v[w] = std::move(v[k]);
      ++w;
      continue;
    }
    if (w == 0 || k + 1 == v.size()) Falla_Sintaxis();
    auto resultado = std::make_unique<TTokenCS>();
    Opera_Binario(*v[k], *v[w - 1], *v[k + 1], *resultado);
    resultado->Inicio = v[w - 1]->Inicio;
    resultado->Fin = v[k + 1]->Fin;
    v[w - 1] = std::move(resultado);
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
