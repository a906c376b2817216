#pragma once
// A script host of a few lines: variables in a map (numbers and strings, by
// name; a dotted name such as p.Visible is one variable), calls of host
// functions recorded as text, and an optional budget of evaluation steps. It
// runs real scripts in the tests, the fuzzing harness, the benchmark and the
// `vetrascript` tool.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vetrascript_base.h"

class TAnfitrionPrueba : public TVetraScriptBase {
 public:
  // Value of each variable: kind (number or string) and text. A run keeps
  // pointers to the entries its names looked up: erase none while it runs.
  std::map<std::string, TTokenCS> Variables;
  // Each host call as "name(argument, argument)" with the arguments' tree texts.
  std::vector<std::string> Llamadas;

  void Resuelve_Token(TTokenCS& token, bool valor) override;
  void Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) override;
  // Records the call; its value is the number of arguments.
  void Ejecuta_Funcion(TTokenCS& nombre, TTokenCS& argumentos, TTokenCS& resultado) override;
  TTextoVariable Texto_Variable(const TTokenCS& palabra) override;
  void Resuelve_Valor(const TTokenCS& nombre, TTokenCS& valor) override;

  // Stops the next runs with TXExitScript once the nodes reduced (each counted
  // with its whole subtree) exceed pasos; 0: no limit.
  void Limita_Pasos(int64_t pasos);
  int64_t Pasos() const { return pasos_; }

  // "name = value" lines in name order (numbers as their text, strings in
  // double quotes), then "call ..." lines.
  std::string Listado() const;
  // The value of a variable as its text ("" when absent).
  std::string Valor(const std::string& nombre) const;

  // The variable name of a word or dotword ("" for other kinds).
  static std::string Nombre(const TTokenCS& t);
  // Nodes in the subtree of t, t included.
  static int64_t Tamano(const TTokenCS& t);

 private:
  // The variable a plain word names, looked up once a run (entries are never
  // erased by a run); null when absent and crea is not set.
  TTokenCS* Variable(const TTokenCS& palabra, bool crea);

  int64_t pasos_ = 0;
  // The lengths of the string variables grown in place, by their value.
  std::unordered_map<const TTokenCS*, int32_t> longitudes_;
};
