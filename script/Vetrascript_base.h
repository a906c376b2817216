#pragma once
// The Vetrascript executor. `TVetraScriptBase::Ejecuta` parses a script and
// runs its tree: statements, if/else, for, while, do, return, expressions
// reduced by a fixed sequence of operator passes, and user functions (whose
// parameters are ordinary variables: there are no scopes). Everything that
// touches the program (variables, objects, properties, commands) goes through
// three virtual operations that the host overrides. The parsed tree is never
// changed: a node is reduced over a list that borrows its children and holds
// only the values the reduction makes. Runs on the thread that calls Ejecuta.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Vetrascript_gramatica.h"

// Raised by the host to end a script early; the run counts as a success.
struct TXExitScript {};

// Carries the value of a "return" outside any user function out of the run
// (a return inside one reaches its call without an exception).
struct TXReturnToken {
  std::shared_ptr<TTokenCS> Token;
};

// One element of a node under reduction: a node of the parsed tree, borrowed
// and never changed, or a value the reduction made and owns. The values made
// go back to a reserve of this thread when the element lets them go, and the
// reduction takes its new values from it: a loop's passes then allocate none.
class TElementoReduccion {
 public:
  TElementoReduccion() = default;
  explicit TElementoReduccion(const TTokenCS& t) : t_(const_cast<TTokenCS*>(&t)) {}
  explicit TElementoReduccion(std::unique_ptr<TTokenCS> p) : t_(p.get()), propio_(std::move(p)) {}
  // A moved element is left empty (the messages skip it).
  TElementoReduccion(TElementoReduccion&& o) noexcept : t_(std::exchange(o.t_, nullptr)), propio_(std::move(o.propio_)) {}
  TElementoReduccion& operator=(TElementoReduccion&& o) noexcept {
    if (this != &o) {
      if (propio_) Recicla(std::move(propio_));
      propio_ = std::move(o.propio_);
      t_ = std::exchange(o.t_, nullptr);
    }
    return *this;
  }
  ~TElementoReduccion() {
    if (propio_) Recicla(std::move(propio_));
  }
  TTokenCS* operator->() const { return t_; }
  TTokenCS& operator*() const { return *t_; }
  explicit operator bool() const { return t_ != nullptr; }
  // The element as a node of its own: taken when made here, else a copy.
  std::unique_ptr<TTokenCS> Suelta();
  // The element made a node of its own before it is changed.
  TTokenCS& Modificable();

  // A new value, as a default token, from the reserve when it has one.
  static std::unique_ptr<TTokenCS> Nuevo();
  // The value goes back to the reserve (or is deleted when it is full).
  static void Recicla(std::unique_ptr<TTokenCS> valor) noexcept;

 private:
  TTokenCS* t_ = nullptr;
  std::unique_ptr<TTokenCS> propio_;
};

class TVetraScriptBase {
 public:
  using TReduccion = std::vector<TElementoReduccion>;

  // Called with every node before it is reduced (the debugger's hook; it may
  // block to pause the script, or throw TXExitScript to stop it). The node is
  // the parsed tree's own: read it, never change it.
  std::function<void(TTokenCS&)> Callback_Depuracion;
  // Progress and cancellation of long host operations.
  TMonitorProc Monitor;
  // What the script writes (the host appends to it); Ejecuta does not clear it.
  DString Texto_Salida;
  // The "functions" node of the run in progress, or none. Not owned.
  TTokenCS* Funciones = nullptr;
  // Longest string that "+" and "<<" may build, in bytes ("String too long"
  // beyond it): strings are indexed by 32-bit numbers, and a script that
  // doubles a string in a loop must end in an error, not exhaust the memory.
  int64_t Longitud_Maxima_Cadena = int64_t(1) << 28;

  TVetraScriptBase() = default;
  virtual ~TVetraScriptBase() = default;
  TVetraScriptBase(const TVetraScriptBase&) = delete;
  TVetraScriptBase& operator=(const TVetraScriptBase&) = delete;

  // Replaces a word (kind 1) or dotword (kind 44) in place by its value: a
  // number, a string or an object reference. Other kinds stay as they are.
  virtual void Resuelve_Token(TTokenCS& token, bool valor) {}
  // Assigns valor to the variable or property named by destino (as written:
  // the parsed tree's own node, read and never changed); resultado is the
  // value an "=" leaves.
  virtual void Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) {}
  // Calls a host function or method: nombre is a word or dotword (read, never
  // changed), argumentos the argument group with its values reduced but not
  // resolved.
  virtual void Ejecuta_Funcion(TTokenCS& nombre, TTokenCS& argumentos, TTokenCS& resultado) {}

  // The text of the string variable a plain word names, that "<<" and
  // "s = s + t" grow in place, and the length the host keeps beside it (-1:
  // to be counted; the host sets -1 whenever it changes the text otherwise).
  // None when the word names no string variable held by the host itself.
  struct TTextoVariable {
    DString* Texto = nullptr;
    int32_t* Longitud = nullptr;
  };
  virtual TTextoVariable Texto_Variable(const TTokenCS& palabra) { return {}; }

  // valor becomes the value of the word or dotword nombre (the parsed tree's
  // own), as Resuelve_Token(valor, true) leaves a copy of it. A host may keep
  // its lookup on nombre for the run (Ejecucion).
  virtual void Resuelve_Valor(const TTokenCS& nombre, TTokenCS& valor);
  // The run in progress, unique among every run of every interpreter; 0
  // outside a run.
  uint64_t Ejecucion() const { return ejecucion_; }

  // Parses and runs texto. False with the message in error when a script
  // error (or any other failure: "Undef Error in TVetraScriptBase::Ejecuta")
  // ends the run; TXExitScript ends it as a success.
  bool Ejecuta(const DString& texto, DString& error);
  // Runs a parsed tree, letting every exception through (TXErrorScript,
  // TXExitScript, TXReturnToken of a top-level return, the containers' errors).
  void Ejecuta_Arbol(TTokenCS& raiz);

  // Raises TXErrorScript(texto) when condicion is false.
  static void Comprueba(bool condicion, const char* texto);
  // Reduces the node's children to one token; with reemplaza the node then
  // becomes that token.
  void Evalua(TTokenCS& nodo, bool reemplaza);
  // Reduces the node's children into v (the node left as it is) and checks
  // that one is left; false for a leaf, which is its own value.
  bool Reduce(const TTokenCS& nodo, TReduccion& v);
  // The truth of a condition, evaluated on a copy.
  bool Evalua_Condicion(const TTokenCS& nodo);

 protected:
  // The value a node reduces to, as a node of its own.
  std::unique_ptr<TTokenCS> Valor_Nodo(const TTokenCS& nodo);
  void Ejecuta_Token(const TTokenCS& nodo);
  void Ejecuta_Bloque(const TTokenCS& nodo);
  void Ejecuta_Linea(const TTokenCS& nodo);
  void Ejecuta_Return(const TTokenCS& nodo);
  void Ejecuta_Expresion(const TTokenCS& nodo);
  void Busca_Funciones(TTokenCS& raiz);
  const TTokenCS* Busca_Funcion(const TTokenCS& nombre) const;
  void Ejecuta_Llamada(TTokenCS& nombre, const TTokenCS& grupo, TTokenCS& resultado);
  void Ejecuta_Funcion_Declarada(const TTokenCS& decl, TTokenCS& argumentos, TTokenCS& resultado);
  void Asigna_Parametros(const TTokenCS& parametros, TTokenCS& argumentos);

  void Reduce_Puntos_Y_Llamadas(const TTokenCS& nodo, TReduccion& v);
  void Reduce_Grupos(TReduccion& v);
  void Reduce_Incremento(TReduccion& v, int32_t operador);
  void Reduce_Unarios(TReduccion& v);
  void Reduce_Binario(TReduccion& v, int32_t operador);
  void Opera_Binario(const TTokenCS& operador, TTokenCS& izquierda, TTokenCS& derecha, TTokenCS& resultado);
  static double Opera_Numeros(int32_t operador, double a, double b);
  void Opera_Cadenas(int32_t operador, const DString& a, const DString& b, TTokenCS& resultado);
  // Appends to a string variable without copying it; false (nothing done)
  // when the word names none.
  bool Anade_En_Sitio(const TTokenCS& palabra, std::string_view pieza);
  bool Suma_En_Sitio(TReduccion& v);

 private:
  void Comprueba_Pila() const;
  void Comprueba_Longitud(int64_t n) const;

  // The value of a "return" on its way out to the call that runs it: the
  // statements between stop as soon as it is set.
  std::shared_ptr<TTokenCS> retorno_;
  // User-function calls in progress.
  int profundidad_llamadas_ = 0;
  // The declared functions by name, built once for the functions node of
  // indice_de_.
  std::unordered_map<std::string_view, const TTokenCS*> indice_funciones_;
  const TTokenCS* indice_de_ = nullptr;
  uint64_t ejecucion_ = 0;
  // Lowest stack address the run may reach before it stops with a script
  // error (null: not running).
  const char* limite_pila_ = nullptr;
};
