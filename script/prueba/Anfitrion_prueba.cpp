/*
 * Keeps a script's variables in a map and answers the interpreter's requests to read, assign and
 * call. Words and dotted names become text keys; plain words also remember their map entry for the
 * length of a run, which works because a map's entries do not move when others are added. Calls
 * run nothing: they are written to a list, which the listing prints after the variables. String
 * lengths are kept by entry address and must be dropped when the entry gets a new value.
 */
#include "Anfitrion_prueba.h"

#include <string_view>

std::string TAnfitrionPrueba::Nombre(const TTokenCS& t) {
  if (t.Tipo == kTk_Palabra) return std::string(t.Simbolo.Vista());
  if (t.Tipo != kTk_Dotword) return {};
  std::string s;
  for (const auto& h : t.Hijos) {
    if (!s.empty()) s += '.';
    s += h->Simbolo.Vista();
  }
  return s;
}

TTokenCS* TAnfitrionPrueba::Variable(const TTokenCS& palabra, bool crea) {
  // The stored entry is good only for the run that stored it; run 0 stores nothing.
  if (palabra.Cache_Ejecucion == Ejecucion() && Ejecucion() != 0) return static_cast<TTokenCS*>(palabra.Cache);
  std::string nombre(palabra.Simbolo.Vista());
  auto it = Variables.find(nombre);
  if (it == Variables.end()) {
    // The absence is not remembered, so a later assignment in the same run can still create the
    // variable.
    if (!crea) return nullptr;
    it = Variables.emplace(std::move(nombre), TTokenCS()).first;
  }
  if (Ejecucion() != 0) {
    palabra.Cache_Ejecucion = Ejecucion();
    palabra.Cache = &it->second;
  }
  return &it->second;
}

void TAnfitrionPrueba::Resuelve_Valor(const TTokenCS& nombre, TTokenCS& valor) {
  if (nombre.Tipo != kTk_Palabra) return TVetraScriptBase::Resuelve_Valor(nombre, valor);
  const TTokenCS* v = Variable(nombre, false);
  if (!v) {
    DString m("Unknown variable: ");
    m.Anade(nombre.Simbolo);
    throw TXErrorScript(m);
  }
  valor.Copia_Valor(*v);
  // The copy takes on the name's own position in the script, not that of the stored value.
  valor.Inicio = nombre.Inicio;
  valor.Fin = nombre.Fin;
  valor.Hijos.clear();
  valor.Con_Hijos = false;
}

void TAnfitrionPrueba::Resuelve_Token(TTokenCS& token, bool valor) {
  if (token.Tipo != kTk_Palabra && token.Tipo != kTk_Dotword) return;
  const std::string nombre = Nombre(token);
  const auto it = Variables.find(nombre);
  if (it == Variables.end()) {
    DString m("Unknown variable: ");
    m.Anade_AnsiString(nombre);
    throw TXErrorScript(m);
  }
  token.Copia_Valor(it->second);
  token.Hijos.clear();
  token.Con_Hijos = false;
}

void TAnfitrionPrueba::Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) {
  // A plain word's variable is looked up once a run; other names by their text.
  std::string nombre;
  if (destino.Tipo != kTk_Palabra) {
    nombre = Nombre(destino);
    if (nombre.empty()) {
      DString m("Cannot assign to ");
      m.Anade(TTokenCS::Descripcion(destino));
      throw TXErrorScript(m);
    }
  }
  // The value is complete before the destination is looked up: assigning an unknown y to x throws
  // without creating x.
  TTokenCS v;
  if (valor.Tipo == kTk_Palabra || valor.Tipo == kTk_Dotword) Resuelve_Valor(valor, v);
  else v.Copia_Valor(valor);
  TTokenCS* destino_valor = nombre.empty() ? Variable(destino, true) : &Variables[nombre];
  if (!longitudes_.empty()) longitudes_.erase(destino_valor);
  destino_valor->Copia_Valor(v);
  resultado = TTokenCS();
  resultado.Tipo = kTk_Alfanum;
}

TVetraScriptBase::TTextoVariable TAnfitrionPrueba::Texto_Variable(const TTokenCS& palabra) {
  if (palabra.Tipo != kTk_Palabra) return {};
  TTokenCS* v = Variable(palabra, false);
  if (!v || v->Tipo != kTk_Cadena) return {};
  // A name first grown here starts with its length unknown.
  const auto l = longitudes_.try_emplace(v, -1).first;
  // Pointers, not copies: the caller works on the stored text and length directly. Neither
  // container moves its entries when it grows.
  return {&v->Simbolo, &l->second};
}

void TAnfitrionPrueba::Ejecuta_Funcion(TTokenCS& nombre, TTokenCS& argumentos, TTokenCS& resultado) {
  std::string s = Nombre(nombre) + "(";
  for (int32_t i = 0; i < argumentos.Num_Hijos(); ++i) {
    if (i) s += ", ";
    s += TTokenCS::Texto_Arbol(argumentos.Hijo(i)).Vista();
  }
  s += ")";
  Llamadas.push_back(std::move(s));
  resultado.Pon_Entero(argumentos.Num_Hijos());
}

int64_t TAnfitrionPrueba::Tamano(const TTokenCS& t) {
  int64_t n = 1;
  for (const auto& h : t.Hijos) n += Tamano(*h);
  return n;
}

void TAnfitrionPrueba::Limita_Pasos(int64_t pasos) {
  // Starts the count afresh; later runs share it until the next call of this method.
  pasos_ = 0;
  if (pasos <= 0) {
    Callback_Depuracion = nullptr;
    return;
  }
  // Counting each node with its whole subtree bounds the work of reducing
  // it, however deep its groups nest.
  Callback_Depuracion = [this, pasos](TTokenCS& nodo) {
    // A node with two leaves counts 3. With a limit of 5, the first such node brings the total to
    // 3 and the second to 6, which stops the run.
    pasos_ += Tamano(nodo);
    if (pasos_ > pasos) throw TXExitScript();
  };
}

std::string TAnfitrionPrueba::Valor(const std::string& nombre) const {
  const auto it = Variables.find(nombre);
  return it == Variables.end() ? std::string() : std::string(it->second.Texto().Vista());
}

std::string TAnfitrionPrueba::Listado() const {
  std::string s;
  for (const auto& [nombre, v] : Variables) {
    s += nombre + " = ";
    if (v.Tipo == kTk_Cadena) s += "\"" + std::string(v.Simbolo.Vista()) + "\"";
    else if (v.Tipo == kTk_Numero) s += v.Texto().Vista();
    else s += TTokenCS::Descripcion(v).Vista();
    s += "\n";
  }
  for (const auto& l : Llamadas) s += "call " + l + "\n";
  return s;
}
