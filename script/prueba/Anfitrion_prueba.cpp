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
  const std::string nombre = Nombre(destino);
  if (nombre.empty()) {
    DString m("Cannot assign to ");
    m.Anade(TTokenCS::Descripcion(destino));
    throw TXErrorScript(m);
  }
  TTokenCS v;
  v.Copia_Valor(valor);
  if (v.Tipo == kTk_Palabra || v.Tipo == kTk_Dotword) {
    TTokenCS r(valor);
    Resuelve_Token(r, true);
    v.Copia_Valor(r);
  }
  Variables[nombre] = std::move(v);
  longitudes_.erase(nombre);
  resultado = TTokenCS();
  resultado.Tipo = kTk_Alfanum;
}

TVetraScriptBase::TTextoVariable TAnfitrionPrueba::Texto_Variable(const TTokenCS& palabra) {
  if (palabra.Tipo != kTk_Palabra) return {};
  std::string nombre(palabra.Simbolo.Vista());
  const auto it = Variables.find(nombre);
  if (it == Variables.end() || it->second.Tipo != kTk_Cadena) return {};
  // A name first grown here starts with its length unknown.
  const auto l = longitudes_.try_emplace(std::move(nombre), -1).first;
  return {&it->second.Simbolo, &l->second};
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
  pasos_ = 0;
  if (pasos <= 0) {
    Callback_Depuracion = nullptr;
    return;
  }
  // Every node is copied before it is reduced: counting its whole subtree
  // bounds the copying too.
  Callback_Depuracion = [this, pasos](TTokenCS& nodo) {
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
