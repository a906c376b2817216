/*
 * Binds the names in a script to live elements and carries out the reads, assignments and calls
 * the executor asks for. Resolving a word leaves a number, a text or "$n" in its token, where n is
 * a place in the handle table counted from 1; Objeto turns "$n" back into an element, checking
 * document elements on every use. Variables, handles and kept objects are added and not removed
 * until the destructor, so indices, handles and cached variable pointers stay valid through a run.
 * A call resolves its arguments in place and publishes them through argumentos_, which the
 * argument readers use. Failures are raised as TXErrorScript.
 */
#include "Vetrascript.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <unordered_set>

#include "Config_gps.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Proyeccion.h"
#include "Punt_grados.h"
#include "Rect_coord.h"
#include "Balizas.h"
#include "Charts.h"
#include "Mapa_vectorial_base.h"
#include "Polilineas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Error texts carry names the script chose: built whole, never cut.
[[noreturn]] void Falla(const char* antes, const DString& nombre, const char* despues) {
  std::string m(antes);
  m += nombre.Vista();
  m += despues;
  throw TXErrorScript(DString(std::string_view(m)));
}

// The value object an element is, or null (the class is final: its type is
// compared, not searched, on every read of a variable).
TVarVetra* Como_Valor(TElementoGPS* e) {
  // The null test must come first: typeid on a dereferenced null pointer throws.
  return e && typeid(*e) == typeid(TVarVetra) ? static_cast<TVarVetra*>(e) : nullptr;
}

// Makes the token a leaf with a kind and a text, keeping its positions.
void Pon_Hoja(TTokenCS& t, int32_t tipo, const DString& texto) {
  // The children go first, so texto must not belong to one of them. It may be the token's own
  // Simbolo, since the new leaf is built as a temporary before the token is overwritten.
  t.Hijos.clear();
  t.Con_Hijos = false;
  t.Copia_Valor(TTokenCS(tipo, texto, t.Inicio, t.Fin));
}

}  // namespace

// ---------------------------------------------------------------- values

bool TVarVetra::Gravate_Como(const char* nombre, DString& error, TMonitorProc*) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre ? nombre : "");
    return false;
  }
  const bool ok = f.Graba_Bloque(Texto.Texto(), Texto.Longitud());
  // Cierra is called first in the condition so that the file is closed even when the write has
  // failed.
  if (!f.Cierra() || !ok) {
    error = Texto_Fallo_Grabar(f, nombre, Idioma_DorodEDE.Texto(51));
    return false;
  }
  return true;
}

bool TVarVetra::Anyade_Limites(TRectCoord& rect) {
  if (Tipo_Valor != Tipo_Coordenada) return false;
  rect.Anyade_Punto(Coord);
  return true;
}

TVarVetraScript::~TVarVetraScript() {
  // An element that is only referenced belongs to the document, to another variable or to
  // objetos_, and is left alone.
  if (Propio) delete Elemento;
}

DString TVarVetraScript::Texto_Valor() const {
  if (!Elemento) return DString();
  // The handle is checked before Elemento is touched: a variable whose document element has been
  // closed lists the error text instead of reading the dead element.
  if (!Propio && Handle && Interprete) {
    try {
      Interprete->Elemento_Handle(Handle);
    } catch (const TXErrorScript& e) {
      return e.Mensaje;
    }
  }
  // A number value keeps Texto empty, which is what selects the numeric form here: 12 shows as
  // "12.0".
  if (auto* v = dynamic_cast<TVarVetra*>(Elemento)) {
    if (!v->Texto.Es_Vacia()) return v->Texto;
    DString s;
    s.Formatea("%.1f", v->Numero);
    return s;
  }
  DString s;
  Elemento->Nombre(s);
  return s;
}

// ---------------------------------------------------------------- the interpreter

TVetraScript::TVetraScript() = default;

TVetraScript::~TVetraScript() {
  // Variables first: an owned value may be referenced by a kept object's
  // handle entry, which is never read again.
  variables_.clear();
  objetos_.clear();
}

TElementoGPS* TVetraScript::Valor_Variable(const DString& nombre) {
  // Tested before the variables, so a script variable of the same name cannot hide the viewer. The
  // result is null when there is no viewer.
  if (nombre == "Senderix") return Visor ? static_cast<TElementoGPS*>(Visor) : nullptr;
  const int i = Busca_Variable(nombre);
  if (i < 0) Falla("Unknown variable '", nombre, "' ");
  const TVarVetraScript& v = *variables_[size_t(i)];
  // A variable that only references an element sees it through its handle.
  if (!v.Propio && v.Handle) return Elemento_Handle(v.Handle);
  return v.Elemento;
}

int TVetraScript::Busca_Variable(const DString& nombre) const {
  const auto it = indice_variables_.find(std::string(nombre.Vista()));
  return it == indice_variables_.end() ? -1 : it->second;
}

// With propio set the variable takes ownership of elem; otherwise it holds a handle and frees
// nothing. Example: a holds a coordinate and b = a makes b a reference to it; a = 5 then moves the
// coordinate to objetos_, and b still reads it.
void TVetraScript::Asigna_Variable(const DString& nombre, TElementoGPS* elem, bool propio) {
  const int i = Busca_Variable(nombre);
  if (i < 0) {
    auto v = std::make_unique<TVarVetraScript>();
    v->Nombre = nombre;
    v->Elemento = elem;
    v->Propio = propio;
    v->Handle = !propio && elem ? Handle(elem) : 0;
    v->Interprete = this;
    indice_variables_.emplace(std::string(nombre.Vista()), int(variables_.size()));
    variables_.push_back(std::move(v));
    return;
  }
  TVarVetraScript& v = *variables_[size_t(i)];
  // Rebinding the same element must not free it, hence the comparison with elem.
  if (v.Propio && v.Elemento && v.Elemento != elem) {
    // The old value outlives the binding while a reference may still name
    // it; one that was never referenced can go now.
    if (handle_de_.count(v.Elemento)) objetos_.emplace_back(v.Elemento);
    else delete v.Elemento;
  }
  v.Elemento = elem;
  v.Propio = propio;
  v.Handle = !propio && elem ? Handle(elem) : 0;
}

// ---------------------------------------------------------------- object references

bool TVetraScript::Es_Del_Script(const TElementoGPS* e) const {
  // Handles count from 1, so the entry of handle h is at h - 1 and 0 is left to mean no handle.
  const auto it = handle_de_.find(e);
  return it != handle_de_.end() && handles_[it->second - 1].Del_Script;
}

// Gives the known handle of an element, or adds an entry. elem must not be null, as its id is
// read. When an address has been reused, the old entry stays under its old id, so earlier
// references fail while new ones get the new handle.
uint32_t TVetraScript::Handle(TElementoGPS* elem) {
  const auto it = handle_de_.find(elem);
  if (it != handle_de_.end()) {
    const TEntradaHandle& e = handles_[it->second - 1];
    // The same address under another id is a new element.
    if (e.Del_Script || e.Id == elem->Id_Elemento()) return it->second;
  }
  // Values owned by variables and objects kept by this interpreter live for
  // the whole run; anything else is the document's and checked on each use.
  bool del_script = false;
  // This scan runs just when an entry is added. The flag stays true after the variable is rebound,
  // because Asigna_Variable keeps a value that has a handle instead of deleting it.
  for (const auto& v : variables_)
    if (v->Propio && v->Elemento == elem) del_script = true;
  handles_.push_back({elem, elem->Id_Elemento(), del_script});
  const auto h = uint32_t(handles_.size());
  handle_de_[elem] = h;
  return h;
}

TElementoGPS* TVetraScript::Guarda_Objeto(std::unique_ptr<TElementoGPS> objeto) {
  TElementoGPS* e = objeto.get();
  objetos_.push_back(std::move(objeto));
  // The entry is written here and not through Handle, which looks only at variables for ownership
  // and would mark this object as the document's.
  handles_.push_back({e, e->Id_Elemento(), true});
  handle_de_[e] = uint32_t(handles_.size());
  return e;
}

TElementoGPS* TVetraScript::Objeto(const TTokenCS& token) {
  if (token.Tipo != kTk_Objeto) throw TXErrorScript("Should be an Object!");
  const std::string_view s = token.Simbolo.Vista();
  if (s.size() < 2 || s[0] != '$') throw TXErrorScript("Internal VetraScript Error");
  uint64_t h = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    // The range test comes before the multiplication: h is at most 32 bits wide there, so ten
    // times it plus a digit fits in 64 bits. A result beyond the table is refused by
    // Elemento_Handle.
    if (s[i] < '0' || s[i] > '9' || h > 0xFFFFFFFFull) throw TXErrorScript("Internal VetraScript Error");
    h = h * 10 + uint64_t(s[i] - '0');
  }
  if (h == 0) throw TXErrorScript("Internal VetraScript Error");
  return Elemento_Handle(h);
}

// Turns a handle into an element that may be used now. Script objects are returned at once; others
// must be found again in the viewer, or in the object they are a part of, and must still have the
// recorded id.
TElementoGPS* TVetraScript::Elemento_Handle(uint64_t h) {
  if (h == 0 || h > handles_.size()) throw TXErrorScript("Invalid object");
  const TEntradaHandle& e = handles_[size_t(h - 1)];
  if (e.Del_Script) return e.Elemento;
  // Membership is decided by address alone; only an element the document
  // (or the object it is a part of) still holds is asked its id.
  TElementoGPS* visor = Visor ? static_cast<TElementoGPS*>(Visor) : nullptr;
  if (e.Elemento == visor && visor) return visor;
  // Punto_De_Track updates Indice in this copy, which is written back to the table afterwards.
  TEntradaHandle entrada = e;
  // A track point is looked for in its track first: asking the document
  // walks every point of every track.
  TElementoGPS* padre = nullptr;
  bool dentro = false;
  if (entrada.Padre) {
    try {
      // The parent passes the same checks before it is searched. The recursion ends because a
      // part's entry is added after its parent's handle exists, so Padre is a smaller number.
      padre = Elemento_Handle(entrada.Padre);
    } catch (const TXErrorScript&) {
      padre = nullptr;  // the document may still hold the part itself
    }
    dentro = padre && Punto_De_Track(padre, entrada);
    handles_[size_t(h - 1)].Indice = entrada.Indice;
  }
  if (!dentro) dentro = Visor && Visor->Contiene_Elemento(entrada.Elemento);
  if (!dentro && padre) dentro = Contiene_Parte(padre, entrada.Elemento);
  // The order matters: the id is read only once the element is known to be held, since the address
  // may otherwise be freed memory. The id then tells a new element at the same address from the
  // one referenced.
  if (!dentro || entrada.Elemento->Id_Elemento() != entrada.Id) throw TXErrorScript("Object no longer exists");
  return entrada.Elemento;
}

bool TVetraScript::Punto_De_Track(TElementoGPS* padre, TEntradaHandle& entrada) {
  // A script building a track touches its newest point several times per
  // line: the place it was last found is tried first, then the points from
  // the end, so that no access walks the whole track.
  auto* t = dynamic_cast<TVolGPS*>(padre);
  if (!t) return false;
  TThreadBlockElem bloqueo(t, false);
  auto es = [&](int i) { return t->Existe_Punto(i) && &t->Punto(i) == entrada.Elemento; };
  // The remembered place is only a hint, proved by the address test. If a point found at 7 has
  // moved to 6, the test fails and the scan below finds it and records 6.
  if (entrada.Indice >= 0 && entrada.Indice < t->Num_Puntos() && es(entrada.Indice)) return true;
  for (int i = t->Num_Puntos() - 1; i >= 0; --i)
    if (es(i)) {
      entrada.Indice = i;
      return true;
    }
  return false;
}

// Compares addresses and does not read through parte, which may already be gone. An array is
// settled by its own list; other parents are tried as maps with polylines, then by
// Contiene_Elemento and last by their list of children.
bool TVetraScript::Contiene_Parte(TElementoGPS* padre, const TElementoGPS* parte) {
  if (auto* a = dynamic_cast<TVecVetra*>(padre)) {
    for (const auto& e : a->Elementos)
      if (e.get() == parte) return true;
    return false;
  }
  if (auto* m = dynamic_cast<TMapa*>(padre)) {
    // A map without a vector map leaves v and c null, and the polyline search is skipped.
    auto* v = dynamic_cast<TMapaVectorialBase*>(m->Mapa_Vectorial);
    if (TCjtoPolilineasCoords* c = v ? v->Cjto_Polilineas() : nullptr)
      for (int i = 0; i < c->Num_Polilineas(); ++i)
        if (&c->Polilinea(i) == parte) return true;
  }
  if (padre->Contiene_Elemento(parte)) return true;
  VectorP<TElementoGPS> hijos(100, 100, false);
  padre->Lista_Hijos(hijos);
  for (TElementoGPS* h : hijos)
    if (h == parte) return true;
  return false;
}

// Like Pon_Objeto, but records the parent, so that Elemento_Handle can find a part the document
// does not list itself.
void TVetraScript::Pon_Objeto_Hijo(TTokenCS& token, TElementoGPS* hijo, TElementoGPS* padre) {
  const uint32_t hp = Handle(padre);
  const auto it = handle_de_.find(hijo);
  if (it != handle_de_.end()) {
    const TEntradaHandle& e = handles_[it->second - 1];
    // An existing handle is reused for a script object, or when both the id and the parent agree.
    // A part reached through another parent gets a new entry, so that its validity follows that
    // parent.
    if (e.Del_Script || (e.Id == hijo->Id_Elemento() && e.Padre == hp)) {
      token.Pon_Objeto(it->second);
      return;
    }
  }
  // The values of an array the interpreter keeps live as long as it: the
  // array never lets one go.
  const bool del_script = handles_[hp - 1].Del_Script && dynamic_cast<TVecVetra*>(padre);
  // A value in a kept array is stored with no parent and is not checked again; any other part
  // carries hp and is checked on each use.
  handles_.push_back({hijo, hijo->Id_Elemento(), del_script, del_script ? 0u : hp});
  const auto h = uint32_t(handles_.size());
  handle_de_[hijo] = h;
  token.Pon_Objeto(h);
}

void TVetraScript::Pon_Coordenada(TTokenCS& token, const TPuntoCoord& c) {
  DString s("C");
  // Lee_Coordenada_Token reads this text back with the same separator and last argument; the two
  // must change together.
  c.Escribe_Linea(s, ",", 1);
  Pon_Hoja(token, kTk_Objeto, s);
}

// Unlike the literal of Pon_Coordenada, this makes an object of its own, which the script can
// refer to through "$n".
void TVetraScript::Pon_Valor_Coordenada(TTokenCS& token, const TPuntoCoord& c) {
  auto v = std::make_unique<TVarVetra>();
  v->Tipo_Valor = TVarVetra::Tipo_Coordenada;
  v->Coord = c;
  TElementoGPS* e = Guarda_Objeto(std::move(v));
  Pon_Hoja(token, kTk_Objeto, DString());
  // Guarda_Objeto has just registered e, so the lookup finds its handle.
  token.Pon_Objeto(handle_de_[e]);
}

// Changes c only on success. A token of another kind gives false, but a reference that is no
// longer valid raises the error of Objeto.
bool TVetraScript::Lee_Coordenada_Token(const TTokenCS& token, TPuntoCoord& c) {
  if (token.Tipo != kTk_Objeto) return false;
  const std::string_view s = token.Simbolo.Vista();
  if (!s.empty() && s[0] == 'C') {
    TPuntoCoord p;
    if (!p.Lee_Linea(token.Simbolo.Texto() + 1, ",", 1)) return false;
    c = p;
    return true;
  }
  auto* v = dynamic_cast<TVarVetra*>(Objeto(token));
  if (!v || v->Tipo_Valor != TVarVetra::Tipo_Coordenada) return false;
  c = v->Coord;
  return true;
}

void TVetraScript::Lista_Nombres(const TTokenCS& token, std::vector<DString>& nombres) {
  nombres.clear();
  if (token.Tipo == kTk_Dotword) {
    for (int32_t i = 0; i < token.Num_Hijos(); ++i) nombres.push_back(token.Hijo(i).Simbolo);
  } else if (token.Tipo == kTk_Palabra) {
    nombres.push_back(token.Simbolo);
  } else {
    throw TXErrorScript("Internal VetraScript Error");
  }
}

void TVetraScript::Error_Funcion_Desconocida(const DString& nombre) { Falla("Unknown function '", nombre, "' "); }

void TVetraScript::No_Disponible(const DString& nombre) {
  Falla("Function not available in this version: ", nombre, "");
}

// ---------------------------------------------------------------- the executor's operations

void TVetraScript::Resuelve_Token(TTokenCS& token, bool valor) {
  // For a dotted name such as a.b.c, the first name must give an object and b, c are read as its
  // property. The token is overwritten only after the read has succeeded.
  if (token.Tipo == kTk_Dotword) {
    std::vector<DString> nombres;
    Lista_Nombres(token, nombres);
    TTokenCS primero(token.Hijo(0));
    // A first name bound to a number or a text resolves to that value, which Objeto then refuses
    // with "Should be an Object!".
    Resuelve_Token(primero, true);
    TElementoGPS* objeto = Objeto(primero);
    nombres.erase(nombres.begin());
    TTokenCS r;
    Lee_Propiedad(objeto, std::move(nombres), r);
    Pon_Hoja(token, r.Tipo, r.Simbolo);
    return;
  }
  if (token.Tipo != kTk_Palabra) return;
  if (token.Simbolo == "TBroadcast") {
    Pon_Hoja(token, kTk_Cadena, token.Simbolo);
    return;
  }
  TElementoGPS* elem = Valor_Variable(token.Simbolo);
  // A variable bound to no element leaves the token a word.
  if (!elem) return;
  // With valor false even a text or number becomes an object reference, which is how
  // Ejecuta_Funcion calls a method on such a variable.
  if (valor) {
    if (auto* v = dynamic_cast<TVarVetra*>(elem)) {
      if (v->Tipo_Valor == TVarVetra::Tipo_Texto) {
        Pon_Hoja(token, kTk_Cadena, v->Texto);
        return;
      }
      if (v->Tipo_Valor == TVarVetra::Tipo_Numero) {
        Pon_Hoja(token, kTk_Numero, DString());
        token.Pon_Valor(v->Numero);
        return;
      }
    }
  }
  Pon_Hoja(token, kTk_Objeto, DString());
  Pon_Objeto(token, elem);
}

TVarVetraScript* TVetraScript::Variable_Palabra(const TTokenCS& palabra) {
  // An execution number of 0 turns the cache off, both for reading and for storing.
  const uint64_t ejecucion = Ejecucion();
  if (ejecucion != 0 && palabra.Cache_Ejecucion == ejecucion) return static_cast<TVarVetraScript*>(palabra.Cache);
  // The same names Resuelve_Token reads otherwise than as variables.
  if (palabra.Tipo != kTk_Palabra || palabra.Simbolo == "TBroadcast" || palabra.Simbolo == "Senderix") return nullptr;
  const int i = Busca_Variable(palabra.Simbolo);
  if (i < 0) return nullptr;
  // The pointer is to the variable itself, held by a unique_ptr, so it survives the growth of
  // variables_ and can be cached on the word.
  TVarVetraScript* var = variables_[size_t(i)].get();
  if (ejecucion != 0) {
    palabra.Cache_Ejecucion = ejecucion;
    palabra.Cache = var;
  }
  return var;
}

// Gives the result of Resuelve_Token for a plain variable without first copying the word and
// looking its name up again. The two must agree on each kind of value.
void TVetraScript::Resuelve_Valor(const TTokenCS& nombre, TTokenCS& valor) {
  TVarVetraScript* var = nombre.Tipo == kTk_Palabra ? Variable_Palabra(nombre) : nullptr;
  // Dotted names, absent names (whose error Resuelve_Token raises) and the
  // names read otherwise.
  if (!var) return TVetraScriptBase::Resuelve_Valor(nombre, valor);
  // What Resuelve_Token leaves on a copy of the word.
  TElementoGPS* elem = !var->Propio && var->Handle ? Elemento_Handle(var->Handle) : var->Elemento;
  if (!elem) {
    valor.Copia(nombre);
    return;
  }
  // valor may hold an earlier result, so its children and positions are reset before the new value
  // is put in.
  valor.Hijos.clear();
  valor.Con_Hijos = false;
  valor.Inicio = nombre.Inicio;
  valor.Fin = nombre.Fin;
  if (TVarVetra* v = Como_Valor(elem)) {
    if (v->Tipo_Valor == TVarVetra::Tipo_Texto) {
      valor.Pon_Simbolo(kTk_Cadena, v->Texto);
      return;
    }
    if (v->Tipo_Valor == TVarVetra::Tipo_Numero) {
      valor.Pon_Valor(v->Numero);
      return;
    }
  }
  valor.Pon_Objeto(Handle(elem));
}

TVetraScriptBase::TTextoVariable TVetraScript::Texto_Variable(const TTokenCS& palabra) {
  // An empty result tells the caller that the text cannot be changed in place: the name is not a
  // variable, or the variable does not own a text value.
  if (palabra.Tipo != kTk_Palabra) return {};
  TVarVetraScript* encontrada = Variable_Palabra(palabra);
  if (!encontrada) return {};
  TVarVetraScript& var = *encontrada;
  auto* v = dynamic_cast<TVarVetra*>(var.Elemento);
  if (!var.Propio || !v || v->Tipo_Valor != TVarVetra::Tipo_Texto) return {};
  if (handle_de_.count(v)) {
    // A reference taken to the value keeps reading the text it had, as
    // after an assignment: the variable grows a copy of its own.
    auto nuevo = std::make_unique<TVarVetra>();
    nuevo->Tipo_Valor = TVarVetra::Tipo_Texto;
    nuevo->Texto = v->Texto;
    // The pointer is taken before release gives the value to the variable. Asigna_Variable moves
    // the old value to objetos_, as it has a handle, and var stays valid because only its binding
    // changes.
    v = nuevo.get();
    Asigna_Variable(var.Nombre, nuevo.release(), true);
  }
  return {&v->Texto, &v->Longitud_Texto};
}

// Spares a new value object for assignments such as i = i + 1. All fields are reset, so nothing of
// the former kind remains: after a text, a number has an empty Texto again.
bool TVetraScript::Asigna_En_Sitio(TVarVetraScript& var, const TTokenCS& v) {
  if (v.Tipo != kTk_Numero && v.Tipo != kTk_Cadena) return false;
  TVarVetra* actual = var.Propio ? Como_Valor(var.Elemento) : nullptr;
  // A value a reference names keeps what it had.
  if (!actual || handle_de_.count(actual)) return false;
  if (v.Tipo == kTk_Numero) {
    const double x = v.Numero();
    actual->Tipo_Valor = TVarVetra::Tipo_Numero;
    actual->Numero = x;
    actual->Entero = v.Entero();
    actual->Texto.Vacia();
  } else {
    actual->Tipo_Valor = TVarVetra::Tipo_Texto;
    actual->Texto = v.Simbolo;
    actual->Numero = 0;
    actual->Entero = 0;
  }
  // The stored length described the text before this assignment.
  actual->Longitud_Texto = -1;
  actual->Coord = TPuntoCoord();
  return true;
}

// Tries the in-place rewrite first, then binds a single name, writes a Config key or writes a
// property of an object. The result is an empty token on each path that succeeds.
void TVetraScript::Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) {
  // A plain word's variable is looked up once a run.
  TVarVetraScript* var = destino.Tipo == kTk_Palabra ? Variable_Palabra(destino) : nullptr;
  // Stays empty while var is set, until the in-place attempt has failed and the variable's name is
  // added.
  std::vector<DString> nombres;
  if (!var) Lista_Nombres(destino, nombres);
  // A name's value; any other value is the evaluation's own, read as it is.
  TTokenCS resuelto;
  const TTokenCS* valor_resuelto = &valor;
  if (valor.Tipo == kTk_Palabra || valor.Tipo == kTk_Dotword) {
    Resuelve_Valor(valor, resuelto);
    valor_resuelto = &resuelto;
  }
  const TTokenCS& v = *valor_resuelto;
  if (var) {
    if (Asigna_En_Sitio(*var, v)) {
      Pon_Hoja(resultado, kTk_Alfanum, DString());
      return;
    }
    nombres.push_back(var->Nombre);
  }
  if (nombres.size() == 1) {
    // "$n" binds the variable to the existing element by reference; the coordinate literal "C..."
    // below makes a new value that the variable owns.
    if (v.Tipo == kTk_Objeto && v.Simbolo.Caracter(0) == '$') {
      Asigna_Variable(nombres[0], Objeto(v), false);
    } else {
      auto nuevo = std::make_unique<TVarVetra>();
      if (v.Tipo == kTk_Numero) {
        nuevo->Tipo_Valor = TVarVetra::Tipo_Numero;
        nuevo->Numero = v.Numero();
        nuevo->Entero = v.Entero();
      } else if (v.Tipo == kTk_Cadena) {
        nuevo->Tipo_Valor = TVarVetra::Tipo_Texto;
        nuevo->Texto = v.Simbolo;
      } else if (v.Tipo == kTk_Objeto && v.Simbolo.Caracter(0) == 'C') {
        nuevo->Tipo_Valor = TVarVetra::Tipo_Coordenada;
        if (!Lee_Coordenada_Token(v, nuevo->Coord)) throw TXErrorScript("Error reading coordinate.");
      } else if (v.Tipo == kTk_Bloque) {
        throw TXErrorScript("{} Not admited in assing.");
      } else {
        throw TXErrorScript("Value not accepted in assign.");
      }
      // Ownership passes only here, so a value refused above is freed by the unique_ptr when the
      // error is thrown.
      Asigna_Variable(nombres[0], nuevo.release(), true);
    }
  } else if (nombres[0] == "Senderix" && nombres[1] == "Config") {
    // The accepted form is Senderix.Config.section.key, four names in all.
    if (nombres.size() != 4) throw TXErrorScript("Wrong Config Property");
    // Keys take text: a number goes as its text with eight decimals.
    DString texto = v.Simbolo;
    // For example, 2.5 is written as "2.50000000".
    if (v.Tipo == kTk_Numero) texto.Formatea("%.8f", v.Numero());
    Escribe_Config(nombres[2].Texto(), nombres[3].Texto(), texto.Texto());
  } else {
    // For a.b.c = v, a is resolved to an object and b, c go on as the property to write. The first
    // name is resolved on a copy, which leaves the parsed tree as it was.
    TTokenCS primero(destino.Hijo(0));
    Resuelve_Token(primero, true);
    TElementoGPS* objeto = Objeto(primero);
    nombres.erase(nombres.begin());
    (void)v.Texto();
    Escribe_Propiedad(objeto, std::move(nombres), v);
  }
  Pon_Hoja(resultado, kTk_Alfanum, DString());
}

// Runs object.method(arguments): the first name chooses the program's commands, the interpreter's
// functions or a method of a script object.
void TVetraScript::Ejecuta_Funcion(TTokenCS& nombre, TTokenCS& argumentos, TTokenCS& resultado) {
  if (nombre.Tipo != kTk_Dotword || nombre.Num_Hijos() < 2) throw TXErrorScript("Alone Functions not allowed");
  // The commands and methods read their arguments' texts.
  for (int32_t i = 0; i < argumentos.Num_Hijos(); ++i) {
    // Resolved in place, so the readers meet numbers, texts and references where the script wrote
    // names.
    Resuelve_Token(argumentos.Hijo(i), true);
    (void)argumentos.Hijo(i).Texto();
  }
  // The result starts as null, which is what a command that sets none leaves.
  Pon_Hoja(resultado, kTk_Nulo, DString());
  TTokenCS* anterior = argumentos_;
  argumentos_ = &argumentos;
  // Restores the outer call's argument group on leaving, also when the call throws, so calls can
  // be nested.
  struct Restaura {
    TTokenCS*& a;
    TTokenCS* v;
    ~Restaura() { a = v; }
  } restaura{argumentos_, anterior};
  const DString& objeto = nombre.Hijo(0).Simbolo;
  const DString& metodo = nombre.Hijo(1).Simbolo;
  if (objeto == "Senderix") {
    Ejecuta_Comando(metodo, argumentos, resultado);
  } else if (objeto == "VetraScript") {
    Ejecuta_Funcion_Script(metodo, argumentos, resultado);
  } else {
    TTokenCS primero(nombre.Hijo(0));
    // Resolved as a reference and not as a value, so that a text variable can receive a method
    // call.
    Resuelve_Token(primero, false);
    Ejecuta_Metodo(Objeto(primero), metodo, argumentos, resultado);
  }
}

// Kept objects live until the interpreter ends. A TWaypoints is the exception: it goes to the
// viewer, so its handle is checked like that of any document element.
TElementoGPS* TVetraScript::Nuevo_Objeto(const DString& tipo) {
  if (tipo == "TBroadcast") return Guarda_Objeto(std::make_unique<TBroadCastChannel>());
  if (tipo == "TArray") return Guarda_Objeto(std::make_unique<TVecVetra>());
  if (tipo == "TCoord") {
    auto v = std::make_unique<TVarVetra>();
    v->Tipo_Valor = TVarVetra::Tipo_Coordenada;
    return Guarda_Objeto(std::move(v));
  }
  if (tipo == "TWaypoints") {
    if (!Visor) throw TXErrorScript("Internal VetraScript Error");
    auto* lista = new TBalizas(nullptr);
    if (!Visor->Anyade_Balizas(lista)) {
      // A list the viewer has refused still belongs to this function.
      delete lista;
      throw TXErrorScript("Error creating TWaypoints");
    }
    return lista;
  }
  Falla("Unknown type for new '", tipo, "' ");
}

// ---------------------------------------------------------------- argument readers

int TVetraScript::Num_Argumentos() const { return argumentos_ ? argumentos_->Num_Hijos() : 0; }

// The count must be exactly n; outside a call it is 0.
void TVetraScript::Comprueba_Num_Argumentos(int n, const char* nombre) const {
  if (Num_Argumentos() != n) Falla("Too few parametes in call to '", DString(nombre), "' ");
}

int32_t TVetraScript::Entero_Texto(const DString& texto) {
  const std::string_view s = texto.Vista();
  int64_t n = 0;
  if (s.size() >= 3 && s[1] == 'x') {
    for (size_t i = 2; i < s.size(); ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      // Only the low 32 bits are kept, and they are read as a signed number: "0xff" gives 255 and
      // "0xFFFFFFFF" gives -1.
      n = (n << 4 | d) & 0xFFFFFFFFll;
    }
    return int32_t(uint32_t(n));
  }
  size_t i = 0;
  bool negativo = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negativo = s[i++] == '-';
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + (s[i] - '0');
    // Holding n at 2^31 stops a long run of digits from overflowing, and still lets "-2147483648"
    // through. A positive value is cut to 2147483647 below.
    if (n > 0x80000000ll) n = 0x80000000ll;
  }
  if (negativo) n = -n;
  if (n > 0x7FFFFFFFll) n = 0x7FFFFFFFll;
  // A text without leading digits gives 0, and "12.7" gives 12.
  return int32_t(n);
}

int32_t TVetraScript::Argumento_Entero(int i) const {
  const TTokenCS& t = argumentos_->Hijo(i);
  if (t.Tipo != kTk_Numero) throw TXErrorScript("Should be Numeric!");
  // Read from the token's text, so a fraction is dropped and not rounded.
  return Entero_Texto(t.Simbolo);
}

double TVetraScript::Argumento_Real(int i) const {
  const TTokenCS& t = argumentos_->Hijo(i);
  if (t.Tipo != kTk_Numero) throw TXErrorScript("Should be Numeric!");
  return t.Numero();
}

DString TVetraScript::Argumento_Texto(int i) const {
  const TTokenCS& t = argumentos_->Hijo(i);
  if (t.Tipo != kTk_Cadena) throw TXErrorScript("Should be String!");
  return t.Simbolo;
}

// Any failure, including a reference to an object closed since, becomes the one coordinate error.
TPuntoCoord TVetraScript::Argumento_Coordenada(int i) {
  TPuntoCoord c;
  const TTokenCS& t = argumentos_->Hijo(i);
  bool ok = false;
  try {
    ok = Lee_Coordenada_Token(t, c);
  } catch (const TXErrorScript&) {
    ok = false;
  }
  if (!ok) throw TXErrorScript("Error reading coordinate.");
  return c;
}

// Relies on Ejecuta_Funcion having resolved the argument to "$n"; a number or a text raises
// "Should be an Object!".
TElementoGPS* TVetraScript::Argumento_Objeto(int i) { return Objeto(argumentos_->Hijo(i)); }

