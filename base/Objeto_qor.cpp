/*
 * Turns objects into text elements or binary records and back, driven by the property list each
 * object supplies through Lista_Propiedades. Writing walks that list in order; reading builds the
 * same list and lets each property fill its member through a pointer. Nested objects recurse
 * through Lee_Anidado, and a failure at any depth travels up as TErrorLecturaQOR until Lee shows
 * it. Along the way the TInfoRefs of the load gathers objects and pending references, so Resuelve
 * must run after reading. The instance counter and the class factory are shared by the whole
 * process.
 */
#include "Objeto_qor.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "Errores_qor.h"
#include "Fichero_qor.h"
#include "Plat_dialogs.h"

namespace {

// Starts at 1, which leaves 0 free for the empty slots that TPropVectorP writes in lists stored by
// reference. Atomic, so objects built on different threads still get different numbers.
std::atomic<int32_t> g_instancias{1};

struct Fabrica {
  std::mutex m;
  std::map<std::string, TCreaObjetoQOR> clases;
};

// Built on first use, so classes can register from static initialisers of other units whatever
// order those run in.
Fabrica& La_Fabrica() {
  static Fabrica f;
  return f;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Small pieces

namespace objeto_qor {

// Throws a DString by value, one of the types that Lee_Anidado converts into a TErrorLecturaQOR.
void Lanza_Clase_No_Encontrada(const char* nombre) {
  DString t("Error: clase no encontrada en DEFINE_LISTA_CLASES: ");
  t.Anade_Texto(nombre);
  throw t;
}

void Graba_Texto(TFicheroQOR& f, const char* texto) { f.Graba_Texto(texto); }
void Graba_Entero(TFicheroQOR& f, int32_t n) { f.Graba_Entero(n); }
int32_t Lee_Entero(TFicheroQOR& f) {
  if (Es_Texto(f)) return f.Lee_Entero();
  // A record cut short must not read as zeros.
  uint8_t b[4];
  if (!f.Lee_Bytes(b, 4)) Lanza("Error leyendo: versiones cambiadas");
  // Least significant byte first, whatever the machine's own order: bytes 1, 2, 0, 0 give 1 + 2 *
  // 256 = 513. The shifts are done unsigned so that a high top byte does not overflow a signed
  // int.
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
bool Es_Texto(TFicheroQOR& f) { return (f.Modo() & MODO_TEXTO) != 0; }
void Lee_DString(TFicheroQOR& f, DString& out) {
  if (!f.Lee_DString(out)) Lanza("Error leyendo: versiones cambiadas");
}
void Lanza(const char* texto) { Lanza_Error(texto); }

int32_t Entero_De_Valor(const DString& valor) {
  const char* t = valor.Texto();
  // strtoll would skip leading blanks by itself, so " 7" would read as 7 without this test; here
  // it gives 0.
  if (*t == 0 || *t == ' ' || *t == '\t') return 0;
  return static_cast<int32_t>(std::strtoll(t, nullptr, 10));
}

// Scopes nest with nested objects: an inner one saves 0 and puts 0 back, and the outermost
// restores the caller's separator, also when a write throws.
Sin_Separador::Sin_Separador(TFicheroQOR& f) : f_(f), antes_(f.Separador_Salida()) {
  f_.Pon_Separador_Salida(0);
}
Sin_Separador::~Sin_Separador() { f_.Pon_Separador_Salida(antes_); }

}  // namespace objeto_qor

using namespace objeto_qor;

TObjetoQOR* Crea_Objeto_Por_Nombre(const char* nombre) {
  TCreaObjetoQOR crea = nullptr;
  {
    // The lock covers just the lookup. The creator runs after its release, so a constructor that
    // uses the factory itself does not block on this non-recursive mutex.
    Fabrica& f = La_Fabrica();
    std::lock_guard<std::mutex> l(f.m);
    auto it = f.clases.find(nombre ? nombre : "");
    if (it != f.clases.end()) crea = it->second;
  }
  if (crea == nullptr) Lanza_Clase_No_Encontrada(nombre ? nombre : "");
  return crea();
}

bool Registra_Clase_QOR(const char* nombre, TCreaObjetoQOR crea) {
  Fabrica& f = La_Fabrica();
  std::lock_guard<std::mutex> l(f.m);
  // Registering a name again replaces its earlier creator.
  f.clases[nombre] = crea;
  return true;
}

void Lee_Valor_Entre_Comillas(TFicheroQOR& f, DString& out) {
  out.Vacia();
  if (f.Lee_Caracter() != '"') Lanza("error: no se encuentran comillas esperando ID de un valor");
  if (!f.Lee_Hasta(out, '"')) Lanza("error");
}

void Escribe_Atributo(TFicheroQOR& f, const char* nombre, const char* valor) {
  f.Graba_Texto(nombre);
  f.Graba_Texto("=\"");
  f.Graba_Texto(valor);
  f.Graba_Texto("\"");
}

// ---------------------------------------------------------------------------------------
// Tokens of the text form

void TTokenObjetoQOR::Lee(TFicheroQOR& f) {
  // An element A with n="5" closed by "/>" yields kInicio "A", kAtributo "n" and kCierre with an
  // empty Texto. The value is not a token: after kAtributo the '=' is consumed and the caller must
  // read the quoted text next.
  Texto.Vacia();
  f.Salta_Caracteres(" \t\r\n");
  const char c = static_cast<char>(f.Lee_Caracter());
  if (c == '<') {
    const char d = static_cast<char>(f.Lee_Caracter());
    if (d == '/') {
      Tipo = kCierre;
    } else {
      Tipo = kInicio;
      f.Devuelve_Caracter(d);
    }
    char parada = 0;
    if (!f.Lee_Hasta_Caracteres(Texto, " >", parada)) Lanza("error");
    // A start tag gives its stopping character back, so a '>' comes out next as kFinInicio; an end
    // tag swallows it.
    if (Tipo == kInicio) f.Devuelve_Caracter(parada);
    return;
  }
  if (c == '>') {
    Tipo = kFinInicio;
    return;
  }
  if (c == '/') {
    if (static_cast<char>(f.Lee_Caracter()) != '>') Lanza("error");
    Tipo = kCierre;
    return;
  }
  f.Devuelve_Caracter(c);
  Tipo = kAtributo;
  if (!f.Lee_Hasta(Texto, '=')) Lanza("error");
}

void TTokenObjetoQOR::Devuelve(TFicheroQOR& f) const {
  DString t;
  switch (Tipo) {
    // The added '>' stops the name when it is read again, even if a blank followed it originally.
    // That produces an extra kFinInicio, which the reading loops skip, so attributes after it are
    // still read.
    case kInicio: t.Anade_Caracter('<').Anade(Texto).Anade_Caracter('>'); break;
    case kCierre: t.Anade_Texto("</").Anade(Texto).Anade_Caracter('>'); break;
    case kAtributo: t.Anade(Texto).Anade_Caracter('='); break;
    default: Lanza("error");
  }
  f.Devuelve_Texto(t.Texto());
}

void TTokenObjetoQOR::Salta_Valor(TFicheroQOR& f) {
  TTokenObjetoQOR t;
  t.Lee(f);
  // A start tag handed back by Lee_Texto ends up here too, and is refused because its extent is
  // unknown.
  if (t.Tipo != kAtributo) Lanza("error: Propiedad no implementada.");
  DString ignorado;
  Lee_Valor_Entre_Comillas(f, ignorado);
}

// ---------------------------------------------------------------------------------------
// Property lists

TProp* TVecProps::Busca(const char* nombre) const {
  for (TProp* p : *this)
    if (p != nullptr && p->Nombre == nombre) return p;
  return nullptr;
}

// For the property at index k: 1 + the sum over its name's characters c at
// position j of c * k * j (characters as signed bytes, 32-bit wrapping); the
// signature is the wrapping sum over the list. So the first property's name and
// the first character of every name do not count; stored files depend on it.
int32_t TVecProps::Firma() const {
  // Unsigned arithmetic makes the wrapping well defined. For the names "x" and "ab" the terms are
  // 1 and 1 + 97*1*0 + 98*1*1 = 99, total 100. Renaming, adding or reordering properties can
  // therefore make existing binary records unreadable.
  uint32_t total = 0;
  for (int32_t k = 0; k < Num_Elems(); ++k) {
    const TProp* p = begin()[k];
    uint32_t h = 1;
    if (p != nullptr) {
      const char* n = p->Nombre.Texto();
      for (uint32_t j = 0; n[j] != 0; ++j)
        h += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(n[j]))) *
             static_cast<uint32_t>(k) * j;
    }
    total += h;
  }
  return static_cast<int32_t>(total);
}

DString TVecProps::Texto() const {
  DString t;
  for (TProp* p : *this) {
    if (p == nullptr) continue;
    p->Actualiza_Texto();
    // Every entry ends in a comma, the last included: "a=5,b=7,". Kinds without a value text of
    // their own show whatever Texto_Valor already holds.
    t.Anade(p->Nombre).Anade_Caracter('=').Anade(p->Texto_Valor).Anade_Caracter(',');
  }
  return t;
}

// ---------------------------------------------------------------------------------------
// References

int32_t TInfoRefs::Resuelve() {
  for (TObjetoQOR* o : Objetos) {
    if (o == nullptr) continue;
    int32_t j = 0;
    while (j < Referencias.Num_Elems()) {
      TReferencia& r = Referencias.Elem(j);
      if (r.Id != o->Id_Fichero) {
        ++j;
        continue;
      }
      // j stays where it is, because the slot now holds a reference not yet compared. With ids 5,
      // 8, 5 and an object read as 5, both fives are resolved at j = 0 and the 8 is left, giving
      // 1.
      r.Resuelve(o);
      // The last reference takes the place of the resolved one.
      const int32_t ultimo = Referencias.Num_Elems() - 1;
      if (j != ultimo) Referencias.Intercambia_Elems(j, ultimo);
      Referencias.Borra_Elem(ultimo);
    }
  }
  return Referencias.Num_Elems();
}

// ---------------------------------------------------------------------------------------
// Property kinds

bool TPropT<int32_t>::Actualiza_Texto() {
  Texto_Valor.Vacia();
  Texto_Valor.Anade_Entero(*valor_);
  return true;
}

void TPropT<int32_t>::Escribe(TFicheroQOR& f, int flags) {
  if (Es_Texto(f)) {
    Actualiza_Texto();
    Escribe_Atributo(f, Nombre.Texto(), Texto_Valor.Texto());
  } else {
    f.Graba_Entero(*valor_);
  }
}

void TPropT<int32_t>::Leer(TFicheroQOR& f, TInfoRefs& refs) {
  if (Es_Texto(f)) {
    TTokenObjetoQOR t;
    // Lee_Texto has given the name back after matching it, so it is consumed again here before the
    // value.
    t.Lee(f);
    DString v;
    Lee_Valor_Entre_Comillas(f, v);
    *valor_ = Entero_De_Valor(v);
  } else {
    *valor_ = objeto_qor::Lee_Entero(f);
  }
  Actualiza_Texto();
}

void TPropObjetoQOR::Escribe(TFicheroQOR& f, int flags) {
  if (obj_ == nullptr) Lanza("Error: LLaman a TPropObjetoQOR::Escribe con obj=NULL");
  obj_->Escribe(f, Nombre.Texto(), flags);
}

void TPropObjetoQOR::Leer(TFicheroQOR& f, TInfoRefs& refs) {
  if (obj_ == nullptr) Lanza("Error: LLaman a TPropObjetoQOR::Leer con obj=NULL");
  // Lee_Anidado rather than Lee, so a failure inside the nested object ends the whole load instead
  // of showing a box and carrying on.
  obj_->Lee_Anidado(f, refs);
}

// ---------------------------------------------------------------------------------------
// Objects

TObjetoQOR::TObjetoQOR() : instancia_(g_instancias.fetch_add(1)) {}

// Id_Fichero is not copied either: it starts at 0, since the copy was not read from a file.
TObjetoQOR::TObjetoQOR(const TObjetoQOR&) : instancia_(g_instancias.fetch_add(1)) {}

DString TObjetoQOR::Nombre_Clase() const {
  const char* mangled = typeid(*this).name();
  int estado = 0;
  // The demangled name is a malloc buffer, hence the release with free; if demangling fails the
  // mangled name is used.
  std::unique_ptr<char, void (*)(void*)> limpio(abi::__cxa_demangle(mangled, nullptr, nullptr, &estado),
                                                std::free);
  std::string n = estado == 0 && limpio ? limpio.get() : mangled;
  // The class's own name, without the namespaces it sits in.
  int profundidad = 0;
  // Just a "::" outside brackets moves the start, so "a::B<c::D>" gives "B<c::D>". Parentheses
  // count as brackets too, which takes "(anonymous namespace)::X" to "X".
  size_t inicio = 0;
  for (size_t i = 0; i + 1 < n.size(); ++i) {
    if (n[i] == '<' || n[i] == '(')
      ++profundidad;
    else if (n[i] == '>' || n[i] == ')')
      --profundidad;
    else if (profundidad == 0 && n[i] == ':' && n[i + 1] == ':')
      inicio = i + 2;
  }
  return DString(std::string_view(n).substr(inicio));
}

void TObjetoQOR::Escribe(TFicheroQOR& f, const char* nombre, int flags) {
  TVecProps props;
  Lista_Propiedades(props, 0);
  if (!Es_Texto(f)) {
    // Signature, identifier, then the properties in list order; Lee_Binario must read them in this
    // same sequence. The identifier is always stored here, whatever the flags.
    f.Graba_Entero(props.Firma());
    f.Graba_Entero(instancia_);
    for (TProp* p : props) p->Escribe(f, flags);
    return;
  }
  Sin_Separador sin(f);
  f.Graba_Texto("<");
  f.Graba_Texto(nombre);
  if (flags & 1) {
    f.Graba_Texto(" IDptr=\"");
    f.Graba_Entero(instancia_);
    f.Graba_Texto("\"");
  }
  // Two passes: attributes have to go inside the start tag, so nested properties are only noted
  // here and written after it is closed.
  bool todos_atributos = true;
  for (TProp* p : props) {
    f.Graba_Texto(" ");
    if (p->Es_Atributo())
      p->Escribe(f, flags);
    else
      todos_atributos = false;
  }
  if (todos_atributos) {
    f.Graba_Texto("/>\r\n");
    return;
  }
  f.Graba_Texto(">\r\n");
  for (TProp* p : props)
    if (!p->Es_Atributo()) p->Escribe(f, flags);
  f.Graba_Texto("</");
  f.Graba_Texto(nombre);
  f.Graba_Texto(">\r\n");
}

void TObjetoQOR::Lee_Binario(TFicheroQOR& f, TInfoRefs& refs, TVecProps& props) {
  const int32_t firma = objeto_qor::Lee_Entero(f);
  Id_Fichero = objeto_qor::Lee_Entero(f);
  refs.Objetos.Inserta(this);
  // Checked before any property is read, since names or an order that differ would put the bytes
  // that follow into the wrong members.
  if (firma != props.Firma()) Lanza("Error leyendo: versiones cambiadas");
  for (TProp* p : props) p->Leer(f, refs);
}

void TObjetoQOR::Lee_Texto(TFicheroQOR& f, TInfoRefs& refs, TVecProps& props, DString* nombre) {
  TTokenObjetoQOR t;
  t.Lee(f);
  if (t.Tipo != TTokenObjetoQOR::kInicio) Lanza("error");
  if (nombre) *nombre = t.Texto;
  refs.Objetos.Inserta(this);
  // Attributes and nested elements may come in any order, and a property absent from the text
  // leaves its member as it was. A nested property consumes its own end tag, so a kCierre seen
  // here ends this object.
  for (;;) {
    t.Lee(f);
    if (t.Tipo == TTokenObjetoQOR::kCierre) return;
    if (t.Tipo == TTokenObjetoQOR::kFinInicio) continue;
    // The identifier is not in the property list, so it has to be caught before the search.
    if (t.Texto == "IDptr") {
      DString v;
      Lee_Valor_Entre_Comillas(f, v);
      Id_Fichero = Entero_De_Valor(v);
      continue;
    }
    TProp* p = props.Busca(t.Texto.Texto());
    t.Devuelve(f);
    if (p != nullptr)
      p->Leer(f, refs);
    else
      TTokenObjetoQOR::Salta_Valor(f);
  }
}

void TObjetoQOR::Lee_Anidado(TFicheroQOR& f, TInfoRefs& refs, DString* nombre) {
  // Declared outside the try block so that the properties are still there to be described once an
  // error is caught.
  TVecProps props;
  DString motivo;
  try {
    Lista_Propiedades(props, 0);
    if (Es_Texto(f))
      Lee_Texto(f, refs, props, nombre);
    else
      Lee_Binario(f, refs, props);
    return;
  } catch (const TErrorLecturaQOR&) {
    // Already described by the innermost object that failed; passing it on unchanged keeps the
    // outer objects from adding their own text.
    throw;
  } catch (const DString& t) {
    motivo = t;
  } catch (const char* t) {
    motivo = t;
  } catch (const std::exception& e) {
    motivo = e.what();
  } catch (const TXErrorVectoresDG& e) {
    motivo.Formatea("TXErrorVectoresDG %d", e.Codigo);
  }
  // The error and the properties of the object being read, as far as they got.
  DString texto(motivo);
  texto.Anade_Caracter('\n').Anade(props.Texto());
  throw TErrorLecturaQOR{texto};
}

bool TObjetoQOR::Lee(TFicheroQOR& f, TInfoRefs& refs, DString* nombre) {
  try {
    Lee_Anidado(f, refs, nombre);
    return true;
  } catch (const TErrorLecturaQOR& e) {
    plat::Message_Box(e.Texto.A_AnsiString(), "..1", plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
}

bool TObjetoQOR::Lee_Fichero(const char* nombre) {
  // Opened outside the try block of Lee, so a failure to open reaches the caller as an exception
  // and not as false.
  TFicheroQOR f(nombre, MODO_LEER | MODO_TEXTO);
  TInfoRefs refs;
  const bool ok = Lee(f, refs);
  // Runs after a failed read too, linking the objects that were reached. The count of unresolved
  // references is dropped, and those references go when refs does.
  refs.Resuelve();
  return ok;
}
