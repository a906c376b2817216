#pragma once
// The Vetrascript executor. `TVetraScriptBase::Ejecuta` parses a script and
// runs its tree: statements, if/else, for, while, do, return, expressions
// reduced by a fixed sequence of operator passes, and user functions (whose
// parameters are ordinary variables: there are no scopes). Everything that
// touches the program (variables, objects, properties, commands) goes through
// three virtual operations that the host overrides. The parsed tree is never
// changed: every statement, condition and return value is evaluated on a deep
// copy. Runs on the thread that calls Ejecuta.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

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

class TVetraScriptBase {
 public:
  // Called with every node before it is reduced (the debugger's hook; it may
  // block to pause the script, or throw TXExitScript to stop it).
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
  // Assigns valor to the variable or property named by destino (as written);
  // resultado is the value an "=" leaves.
  virtual void Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) {}
  // Calls a host function or method: nombre is a word or dotword, argumentos
  // the argument group with its values reduced but not resolved.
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
  // The truth of a condition, evaluated on a copy.
  bool Evalua_Condicion(const TTokenCS& nodo);

 protected:
  void Ejecuta_Token(const TTokenCS& nodo);
  void Ejecuta_Bloque(const TTokenCS& nodo);
  void Ejecuta_Linea(const TTokenCS& nodo);
  void Ejecuta_Return(const TTokenCS& nodo);
  void Ejecuta_Expresion(const TTokenCS& nodo);
  void Busca_Funciones(TTokenCS& raiz);
  const TTokenCS* Busca_Funcion(const TTokenCS& nombre) const;
  void Ejecuta_Llamada(TTokenCS& nombre, TTokenCS& grupo, TTokenCS& resultado);
  void Ejecuta_Funcion_Declarada(const TTokenCS& decl, TTokenCS& argumentos, TTokenCS& resultado);

  void Reduce_Puntos_Y_Llamadas(TTokenCS& nodo);
  void Reduce_Grupos(TTokenCS& nodo);
  void Reduce_Incremento(TTokenCS& nodo, int32_t operador);
  void Reduce_Unarios(TTokenCS& nodo);
  void Reduce_Binario(TTokenCS& nodo, int32_t operador);
  void Opera_Binario(const TTokenCS& operador, TTokenCS& izquierda, TTokenCS& derecha, TTokenCS& resultado);
  static double Opera_Numeros(int32_t operador, double a, double b);
  void Opera_Cadenas(int32_t operador, const DString& a, const DString& b, TTokenCS& resultado);
  // Appends to a string variable without copying it; false (nothing done)
  // when the word names none.
  bool Anade_En_Sitio(const TTokenCS& palabra, std::string_view pieza);
  bool Suma_En_Sitio(TTokenCS& nodo);

 private:
  void Comprueba_Pila() const;
  void Comprueba_Longitud(int64_t n) const;

  // The value of a "return" on its way out to the call that runs it: the
  // statements between stop as soon as it is set.
  std::shared_ptr<TTokenCS> retorno_;
  // User-function calls in progress.
  int profundidad_llamadas_ = 0;
  // Lowest stack address the run may reach before it stops with a script
  // error (null: not running).
  const char* limite_pila_ = nullptr;
};
