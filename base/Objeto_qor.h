#pragma once
// Persistent objects: a class derived from TObjetoQOR lists its members as typed
// property objects (TProp), and a generic writer and reader store the object
// either as an XML-like text element (simple properties as attributes, object and
// list properties as nested elements) or as a signed binary record. References
// between objects are collected by identifier while reading and resolved when the
// whole file has been read. Objects whose class is only known from the file are
// made by a factory of registered class names.
//
// Identifiers in files are instance numbers: unique within a process, so unique
// within any file it writes, and meaningless elsewhere.
#include <cstdint>
#include <string>

#include "Dstring.h"
#include "Vectorq.h"

class TFicheroQOR;
class TObjetoQOR;
class TProp;
class TInfoRefs;

// The property list of one object, owning its properties.
class TVecProps : public VectorP<TProp> {
 public:
  TVecProps() : VectorP<TProp>(10, 10, true) {}
  // The first property with exactly that name, or null.
  TProp* Busca(const char* nombre) const;
  // A check value of the names and their order (see the .cpp).
  int32_t Firma() const;
  // name=value, for every property (values refreshed first).
  DString Texto() const;
};

class TObjetoQOR {
 public:
  TObjetoQOR();
  // A copy is another object: it gets its own instance number.
  TObjetoQOR(const TObjetoQOR&);
  TObjetoQOR& operator=(const TObjetoQOR&) { return *this; }
  virtual ~TObjetoQOR() = default;

  // Appends one property per persistent member, in the order of the format.
  virtual void Lista_Propiedades(TVecProps& props, int flags) {}
  // The class's own name (the element name of objects stored in lists and the
  // key of the class factory).
  virtual DString Nombre_Clase() const;

  // Writes the object in the file's mode (text or binary). Flag bit 0: the text
  // form carries the identifier as the attribute "IDptr".
  void Escribe(TFicheroQOR& f, const char* nombre, int flags = 0);
  // Reads the object in the file's mode and registers it in refs; in text mode
  // `nombre` receives the element name. A failure is shown in an error box
  // titled "..1" and gives false; the object keeps what was read.
  bool Lee(TFicheroQOR& f, TInfoRefs& refs, DString* nombre = nullptr);
  // As Lee, but a failure is thrown (TErrorLecturaQOR) to the caller: the form
  // that nested readers use, so that one bad object ends the whole load.
  void Lee_Anidado(TFicheroQOR& f, TInfoRefs& refs, DString* nombre = nullptr);
  // Reads the named text file (the caller gives the full path) and resolves the
  // references. Throws the C text "Error al abrir archivo" when it cannot be
  // opened; false (after the error box) when its content is wrong.
  bool Lee_Fichero(const char* nombre);

  int32_t Numero_Instancia() const { return instancia_; }
  // The identifier this object had in the file it was read from.
  int32_t Id_Fichero = 0;

 private:
  void Lee_Texto(TFicheroQOR& f, TInfoRefs& refs, TVecProps& props, DString* nombre);
  void Lee_Binario(TFicheroQOR& f, TInfoRefs& refs, TVecProps& props);
  int32_t instancia_;
};

// What a failed read throws between nested readers: the text for the error box.
struct TErrorLecturaQOR {
  DString Texto;
};

// A reference read from a file, waiting for the object with its identifier.
class TReferencia {
 public:
  explicit TReferencia(int32_t id) : Id(id) {}
  virtual ~TReferencia() = default;
  virtual void Resuelve(TObjetoQOR* obj) = 0;
  int32_t Id;
};

// The references of one load.
class TInfoRefs {
 public:
  // Every object read so far (not owned).
  VectorP<TObjetoQOR> Objetos{10, 10, false};
  // References still to resolve (owned).
  VectorP<TReferencia> Referencias{10, 10, true};
  // Resolves every reference whose object was read; returns how many are left.
  int32_t Resuelve();
};

// A property: one member of an object, its name in the file, how to write and read it.
class TProp {
 public:
  explicit TProp(const char* nombre = nullptr) : Nombre(nombre ? nombre : "Vacio") {}
  virtual ~TProp() = default;
  TProp(const TProp&) = delete;
  TProp& operator=(const TProp&) = delete;

  // Refreshes the value text from the member; false when the kind has none.
  virtual bool Actualiza_Texto() { return false; }
  // The object the property holds, or null.
  virtual TObjetoQOR* Objeto() { return nullptr; }
  virtual void Escribe(TFicheroQOR& f, int flags) = 0;
  virtual void Leer(TFicheroQOR& f, TInfoRefs& refs) = 0;
  // Written inside the start tag (true) or as a nested element.
  virtual bool Es_Atributo() const = 0;

  DString Nombre;
  // The value as text, for diagnostics.
  DString Texto_Valor{"Error!"};
};

template <class T>
class TPropT;

// A 32-bit integer member, written as an attribute.
template <>
class TPropT<int32_t> : public TProp {
 public:
  TPropT(const char* nombre, int32_t* valor) : TProp(nombre), valor_(valor) {}
  bool Actualiza_Texto() override;
  void Escribe(TFicheroQOR& f, int flags) override;
  void Leer(TFicheroQOR& f, TInfoRefs& refs) override;
  bool Es_Atributo() const override { return true; }

 private:
  int32_t* valor_;
};

// A nested persistent object, written as an element named after the property.
class TPropObjetoQOR : public TProp {
 public:
  TPropObjetoQOR(TObjetoQOR* obj, const char* nombre) : TProp(nombre), obj_(obj) {
    Texto_Valor = obj ? "OBJETOQOR" : "NULL";
  }
  TObjetoQOR* Objeto() override { return obj_; }
  void Escribe(TFicheroQOR& f, int flags) override;
  void Leer(TFicheroQOR& f, TInfoRefs& refs) override;
  bool Es_Atributo() const override { return false; }

 private:
  TObjetoQOR* obj_;
};

// A token of the text form.
class TTokenObjetoQOR {
 public:
  enum : int32_t { kInicio = 0, kFinInicio = 1, kCierre = 2, kAtributo = 3 };
  int32_t Tipo = kInicio;
  DString Texto;

  void Lee(TFicheroQOR& f);
  // Gives the token back to the file, to be read again.
  void Devuelve(TFicheroQOR& f) const;
  // Skips an attribute whose property is unknown; an unknown element is an error.
  static void Salta_Valor(TFicheroQOR& f);
};

// The text between double quotes that must follow at once.
void Lee_Valor_Entre_Comillas(TFicheroQOR& f, DString& out);
// name="value"
void Escribe_Atributo(TFicheroQOR& f, const char* nombre, const char* valor);

// The class factory: a new object of the registered class with that name. Throws
// the DString "Error: clase no encontrada en DEFINE_LISTA_CLASES: " + name.
TObjetoQOR* Crea_Objeto_Por_Nombre(const char* nombre);
// Registers a class for the factory (the units that define persistent classes
// register them when the program starts). Returns true.
using TCreaObjetoQOR = TObjetoQOR* (*)();
bool Registra_Clase_QOR(const char* nombre, TCreaObjetoQOR crea);

namespace objeto_qor {
// The text of an unknown or unsuitable class name for the factory.
[[noreturn]] void Lanza_Clase_No_Encontrada(const char* nombre);
// Pieces that the list property template needs.
void Graba_Texto(TFicheroQOR& f, const char* texto);
void Graba_Entero(TFicheroQOR& f, int32_t n);
// Binary: throws when the file ends first.
int32_t Lee_Entero(TFicheroQOR& f);
bool Es_Texto(TFicheroQOR& f);
void Lee_DString(TFicheroQOR& f, DString& out);
[[noreturn]] void Lanza(const char* texto);
// atol of the first blank-separated word; a value starting with a blank gives 0.
int32_t Entero_De_Valor(const DString& valor);
// The separator-free text form needs the file's output separator off.
class Sin_Separador {
 public:
  explicit Sin_Separador(TFicheroQOR& f);
  ~Sin_Separador();

 private:
  TFicheroQOR& f_;
  char antes_;
};
}  // namespace objeto_qor

// A pending reference into a list: stores the object at its index once read.
template <class T>
class TReferenciaVectorP : public TReferencia {
 public:
  TReferenciaVectorP(VectorP<T>* vector, int32_t indice, int32_t id)
      : TReferencia(id), vector_(vector), indice_(indice) {}
  void Resuelve(TObjetoQOR* obj) override {
    T* t = dynamic_cast<T*>(obj);
    if (t != nullptr && !vector_->Existe(indice_)) vector_->Inserta(t, indice_);
  }

 private:
  VectorP<T>* vector_;
  int32_t indice_;
};

// A list of persistent objects, stored inline (each element under its class name)
// or by reference ("ref" entries resolved after the load). Pre-filled: the
// elements already in the list are read in place and the list is not emptied.
template <class T>
class TPropVectorP : public TProp, public TObjetoQOR {
 public:
  TPropVectorP(const char* nombre, VectorP<T>* vector, bool por_referencia = false,
               bool prellenado = false)
      : TProp(nombre), vector_(vector), por_referencia_(por_referencia), prellenado_(prellenado) {}

  bool Es_Atributo() const override { return false; }
  DString Nombre_Clase() const override { return DString("TPropVectorP"); }

  // As an object: one object property per element, named "[index]".
  void Lista_Propiedades(TVecProps& props, int flags) override {
    for (int32_t i = 0; i < vector_->Num_Elems(); ++i) {
      DString n("[");
      n.Anade_Entero(i).Anade_Caracter(']');
      const int32_t k = i + vector_->Primer_Indice();
      props.Inserta(new TPropObjetoQOR(vector_->Existe(k) ? &vector_->Elem(k) : nullptr, n.Texto()));
    }
  }

  void Escribe(TFicheroQOR& f, int flags) override {
    using namespace objeto_qor;
    const int32_t base = vector_->Primer_Indice();
    const int32_t n = vector_->Num_Elems();
    if (Es_Texto(f)) {
      Graba_Texto(f, "<");
      Graba_Texto(f, Nombre.Texto());
      Graba_Texto(f, ">\r\n");
      for (int32_t i = 0; i < n; ++i) {
        T* e = vector_->Existe(base + i) ? &vector_->Elem(base + i) : nullptr;
        if (por_referencia_) {
          DString id;
          id.Anade_Entero(e ? e->Numero_Instancia() : 0);
          Escribe_Atributo(f, "ref", id.Texto());
        } else if (e != nullptr) {
          e->Escribe(f, e->Nombre_Clase().Texto(), flags);
        }
      }
      Graba_Texto(f, "</");
      Graba_Texto(f, Nombre.Texto());
      Graba_Texto(f, ">\r\n");
      return;
    }
    int32_t cuenta = 0;
    for (int32_t i = 0; i < n; ++i)
      if (por_referencia_ || vector_->Existe(base + i)) ++cuenta;
    Graba_Entero(f, cuenta);
    for (int32_t i = 0; i < n; ++i) {
      T* e = vector_->Existe(base + i) ? &vector_->Elem(base + i) : nullptr;
      if (por_referencia_) {
        Graba_Entero(f, e ? e->Numero_Instancia() : 0);
      } else if (e != nullptr) {
        const DString clase = e->Nombre_Clase();
        Graba_Texto(f, clase.Texto());
        e->Escribe(f, clase.Texto(), flags);
      }
    }
  }

  void Leer(TFicheroQOR& f, TInfoRefs& refs) override {
    using namespace objeto_qor;
    if (!prellenado_) vector_->Vacia();
    int32_t indice = vector_->Primer_Indice();
    if (Es_Texto(f)) {
      TTokenObjetoQOR t;
      t.Lee(f);
      if (t.Tipo != TTokenObjetoQOR::kInicio || t.Texto != Nombre) Lanza("error");
      for (;;) {
        t.Lee(f);
        if (t.Tipo == TTokenObjetoQOR::kCierre && t.Texto == Nombre) break;
        if (t.Tipo == TTokenObjetoQOR::kFinInicio) continue;
        if (t.Tipo == TTokenObjetoQOR::kAtributo && t.Texto == "num") {
          DString ignorado;
          Lee_Valor_Entre_Comillas(f, ignorado);
          continue;
        }
        if (por_referencia_) {
          DString id;
          Lee_Valor_Entre_Comillas(f, id);
          Referencia(refs, indice++, Entero_De_Valor(id));
          continue;
        }
        if (t.Tipo != TTokenObjetoQOR::kInicio) Lanza("error");
        t.Devuelve(f);
        Elemento(indice++, t.Texto.Texto()).Lee_Anidado(f, refs);
      }
      return;
    }
    const int32_t n = Lee_Entero(f);
    if (n < 0) Lanza("Error leyendo: versiones cambiadas");
    for (int32_t i = 0; i < n; ++i) {
      if (por_referencia_) {
        Referencia(refs, indice++, Lee_Entero(f));
        continue;
      }
      DString clase;
      Lee_DString(f, clase);
      Elemento(indice++, clase.Texto()).Lee_Anidado(f, refs);
    }
  }

 private:
  // A placeholder slot that the reference fills once its object has been read.
  void Referencia(TInfoRefs& refs, int32_t indice, int32_t id) {
    if (!vector_->Existe(indice)) {
      const int32_t fin = vector_->Primer_Indice() + vector_->Num_Elems();
      if (indice >= fin) vector_->Crece(indice - fin + 1);
    }
    refs.Referencias.Inserta(new TReferenciaVectorP<T>(vector_, indice, id));
  }

  // The pre-filled element at the index, or a new one of the named class appended.
  T& Elemento(int32_t indice, const char* clase) {
    if (prellenado_ && vector_->Existe(indice)) return vector_->Elem(indice);
    TObjetoQOR* o = Crea_Objeto_Por_Nombre(clase);
    T* e = dynamic_cast<T*>(o);
    if (e == nullptr) {
      delete o;
      objeto_qor::Lanza_Clase_No_Encontrada(clase);
    }
    vector_->Inserta(e, indice);
    return *e;
  }

  VectorP<T>* vector_;
  bool por_referencia_;
  bool prellenado_;
};
