#pragma once
// A small XML tree with its own tolerant reader and writer, enough for GPX, KML,
// GML and the system's own XML files. Attributes are kept as leaf children
// flagged as attributes, so one child list holds both.
//
// Reading: no DTD, namespaces or validation. Comments, DOCTYPE and processing
// instructions are dropped; blanks inside text and attribute values collapse to
// one space; entities (the five predefined ones and numeric references) are
// decoded; text that is not valid UTF-8 is taken as Windows-1252.
// Writing: UTF-8, a fixed declaration line, two-space indentation, CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Dstring.h"
#include "Vectorq.h"

class TFicheroQOR;
class TMonitorProc;
class TItemsGPX;

class TItemXML {
 public:
  // Element or attribute name.
  DString Nombre;
  // Attribute value or the element's text (UTF-8, entities decoded).
  DString Valor;

  explicit TItemXML(const char* nombre = nullptr) : Nombre(nombre) {}
  ~TItemXML();
  // Nodes live and die with their tree: they come from the short-block pool.
  static void* operator new(size_t n);
  static void operator delete(void* p, size_t n) noexcept;
  TItemXML(const TItemXML&) = delete;
  TItemXML& operator=(const TItemXML&) = delete;

  // Deletes every child; name empty, attribute flag set, instruction flag clear.
  // The value stays.
  void Vacia();

  // Appends a new child; returns its index.
  int32_t Anade_Hijo_Valor(const char* nombre, const char* valor, bool atributo);
  // Appends a node that this one then owns; returns its index.
  int32_t Anade_Hijo(TItemXML* hijo);
  TItemXML* Nuevo_Hijo(const char* nombre);

  int32_t Num_Hijos() const;
  static constexpr int32_t Primer_Hijo() { return 0; }
  bool Existe_Hijo(int32_t i) const;
  // Null when there is no child i.
  TItemXML* Hijo(int32_t i) const;

  // The node may be written as an attribute of its parent (when it has no children).
  bool Atributo() const { return (hijos_ & kAtributo) != 0; }
  void Pon_Atributo(bool si) { hijos_ = si ? hijos_ | kAtributo : hijos_ & ~kAtributo; }
  // Read from a "<?" tag.
  bool Instruccion() const { return (hijos_ & kInstruccion) != 0; }
  void Pon_Instruccion(bool si) { hijos_ = si ? hijos_ | kInstruccion : hijos_ & ~kInstruccion; }

  // No children and the attribute flag set.
  bool Es_Atributo() const { return Atributo() && Num_Hijos() == 0; }

  // Appends n nodes that this one then owns.
  void Anade_Hijos(TItemXML* const* hijos, int32_t n);
  // The children's list, handed to the caller, who then owns it and them.
  TItemsGPX* Suelta_Hijos() {
    TItemsGPX* l = Lista();
    hijos_ &= kMarcas;
    return l;
  }

  // Depth first: this node when its name matches, else the children in order.
  TItemXML* Busca(const char* nombre);
  // The value of the first direct child with that exact name; empty when none.
  DString Valor_Hijo(const char* nombre) const;

  // The value escaped for XML, as UTF-8.
  DString Valor_Codificado() const;
  // Sets the value from XML text: entities decoded, Windows-1252 taken to UTF-8.
  void Asigna_Valor_Codificado(std::string_view texto);

 private:
  // The children's list, created with the first child and owning the subtree,
  // with the two flags in the low bits of its address: a big file's tree has
  // millions of nodes, and a node of three words takes a quarter less.
  static constexpr uintptr_t kAtributo = 1;
  static constexpr uintptr_t kInstruccion = 2;
  static constexpr uintptr_t kMarcas = kAtributo | kInstruccion;
  uintptr_t hijos_ = kAtributo;

  TItemsGPX* Lista() const { return reinterpret_cast<TItemsGPX*>(hijos_ & ~kMarcas); }
  void Pon_Lista(TItemsGPX* l) { hijos_ = reinterpret_cast<uintptr_t>(l) | (hijos_ & kMarcas); }
};

// The children of a node, owned, in one block: a count, a capacity and the
// slots after them. A tree read from a file has a list per element, most of a
// few slots, sized exactly; they come from the short-block pool with the nodes.
class TItemsGPX {
 public:
  // An empty list with room for `capacidad` children.
  static TItemsGPX* Nueva(int32_t capacidad);
  // Frees the list, not the children.
  static void Libera(TItemsGPX* lista) noexcept;
  // Appends a child (null allowed: an empty slot); the list may move.
  static int32_t Anade(TItemsGPX*& lista, TItemXML* hijo);
  // A list of exactly these n children.
  static TItemsGPX* Con(TItemXML* const* hijos, int32_t n);

  int32_t Num() const { return num_; }
  TItemXML* const* begin() const { return Ranuras(); }
  TItemXML* const* end() const { return Ranuras() + num_; }
  TItemXML* operator[](int32_t i) const { return Ranuras()[i]; }

 private:
  TItemsGPX() = default;
  TItemXML** Ranuras() { return reinterpret_cast<TItemXML**>(this + 1); }
  TItemXML* const* Ranuras() const { return reinterpret_cast<TItemXML* const*>(this + 1); }
  int32_t num_ = 0;
  int32_t capacidad_ = 0;
};

// Text conversions in place. Text is UTF-8 throughout the program: both leave
// valid UTF-8 unchanged and read anything else as Windows-1252.
void A_UTF8(DString& texto);
void De_UTF8(DString& texto);

// Reader and writer state.
class TEstadoXML {
 public:
  // Progress and cancellation of a read, or none.
  TMonitorProc* Monitor = nullptr;

  // The declaration line every written document starts with.
  static constexpr const char* kDeclaracion =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>";

  // Reads an XML file into raiz (see Lee_Texto). False with the error text set:
  // the language text for a file that cannot be opened (the file name in its
  // "%s"), else the reader's code. The monitor follows the bytes read and may
  // cancel ("Canceled!").
  bool Lee_Fichero(const char* nombre, TItemXML& raiz, DString& error, TMonitorProc* monitor = nullptr);
  // Writes the declaration line and the tree. The old file is replaced only by a
  // complete new one; false with the language text for a file that cannot be
  // created or written.
  bool Graba_Fichero(const char* nombre, const TItemXML& raiz, DString& error);
  // The next element of an open file (after any comments); the file is left just
  // after it.
  bool Lee_Item(TFicheroQOR& f, TItemXML& item, DString& error);
  // One node with its subtree at a nesting depth into an open file.
  static bool Graba_Item(TFicheroQOR& f, const TItemXML& item, int profundidad);
  // The texts of the two file errors ("%s" stands for the file name); the
  // application sets them from its language file. English until then.
  static void Pon_Textos_Error(const char* abrir, const char* crear);

  // Reads a whole document: an optional XML declaration, then any comments,
  // DOCTYPE and processing instructions, then the root element into `raiz`.
  // False with the error text set on failure ("Err1" .. "Err8", "EOF",
  // "Canceled!"); the tree keeps what was read.
  bool Lee_Texto(std::string_view texto, TItemXML& raiz, DString& error);

  // The root written after the declaration line.
  static std::string Texto_Documento(const TItemXML& raiz);
  // One node with its subtree at a nesting depth, appended to out.
  static void Escribe_Item(std::string& out, const TItemXML& item, int profundidad);
};
