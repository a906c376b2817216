#pragma once
// Language files. Every text the user sees is looked up at run time by section
// and line number: IDIOMA.DEF holds all languages side by side, IDIOMA.FST is
// the binary cache of one language, already expanded. TIdiomaDef loads the file
// into its registered sections (TIdiomaSeccion), each a numbered list of lines
// (TIdiomaLinea). A missing line reads "_???_", is logged and, once per run,
// shown in a message box.
//
// Lookups return pointers into the lines: they may be read from any thread but
// stay valid only while no load runs. Loading runs on the main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "Dstring.h"
#include "Fichero_qor.h"
#include "Nom_fitx.h"
#include "Vectorq.h"

class TIdiomaSeccion;
class TFicheroIdioma;

// What a missing line reads as.
inline constexpr const char* Texto_Linea_Inexistente = "_???_";

class TIdiomaLinea {
 public:
  // Appends the line to the section; its number is the previous line count.
  // A built-in text is also the line's title; a line made empty takes its
  // title from the file.
  TIdiomaLinea(const char* texto, TIdiomaSeccion& seccion);
  // The entry of this line in the DEF: key line, one value per language,
  // "FINIDIOMA". Throws the reading errors.
  void Lee(TFicheroIdioma& fichero, int idioma);

  DString Texto;
  DString Titulo;
};

class TIdiomaSeccion {
 public:
  // `nombre` is not copied: it must outlive the section (a literal).
  TIdiomaSeccion(const char* nombre, char letra);
  virtual ~TIdiomaSeccion() = default;
  TIdiomaSeccion(const TIdiomaSeccion&) = delete;
  TIdiomaSeccion& operator=(const TIdiomaSeccion&) = delete;

  // Reads the section from the DEF: header, "numero=" count, one entry per
  // line. `permite`: lines beyond the built-in ones may be added.
  virtual void Lee(TFicheroIdioma& fichero, int idioma, bool permite);

  // The text of line n, or "_???_" after Avisa_Linea_Inexistente.
  const char* Texto(int n) const;
  bool Existe(int n) const { return Lineas.Existe(n); }
  int Num_Lineas() const { return Lineas.Num_Elems(); }
  // Replaces the text of an existing line; a missing one is reported.
  void Pon_Texto(int n, const char* texto);
  // Logs the miss; the first one of the run also shows a message box.
  void Avisa_Linea_Inexistente(int n) const;

  const char* Nombre() const { return nombre_; }
  char Letra() const { return letra_; }

  VectorP<TIdiomaLinea> Lineas;

 protected:
  // Throws unless the next line is "[" name "]".
  void Lee_Cabecera(TFicheroIdioma& fichero);

 private:
  const char* nombre_;
  char letra_;
};

// The language list: line i is the name of language i.
class TIdiomaIdiomas : public TIdiomaSeccion {
 public:
  TIdiomaIdiomas() : TIdiomaSeccion("Idiomas", 'A') {}
  void Lee(TFicheroIdioma& fichero, int idioma, bool permite) override;
  // The code of the chosen language as the list gives it ("eng" until read).
  DString Codigo{"eng"};
};

// Captions of the standard windows and buttons.
class TIdiomaWindows : public TIdiomaSeccion {
 public:
  TIdiomaWindows();
  TIdiomaLinea* Aceptar;
  TIdiomaLinea* Cancelar;
  TIdiomaLinea* Nuevo;
  TIdiomaLinea* Modificar;
  TIdiomaLinea* Cerrar;
  TIdiomaLinea* Copiar;
  TIdiomaLinea* Eliminar;
  TIdiomaLinea* Si;
  TIdiomaLinea* No;
  TIdiomaLinea* Siguiente;
  TIdiomaLinea* Atras;
  TIdiomaLinea* Terminar;
  TIdiomaLinea* Parar;
  TIdiomaLinea* Explorar;
  TIdiomaLinea* Agregar;
  TIdiomaLinea* Quitar;
  TIdiomaLinea* Selecciona;
};

// Texts of printing.
class TIdiomaPrinter : public TIdiomaSeccion {
 public:
  TIdiomaPrinter() : TIdiomaSeccion("Printer", 'C') {}
};

struct TMacroIdiomaDef {
  DString Nombre;  // as written, e.g. "%VUELO%"
  DString Texto;
};

class TMacrosIdiomaDef : public VectorP<TMacroIdiomaDef> {
 public:
  TMacrosIdiomaDef() : VectorP<TMacroIdiomaDef>(20, 20, true) {}
  // Replaces the text of the macro with this name (exact case) or appends one.
  void Define(const char* nombre, const char* texto);
  // Every macro in order, every occurrence (a macro whose text holds its own
  // name is replaced once per occurrence, never without end).
  void Aplica(DString& texto) const;
};

// The reader of IDIOMA.DEF: logical lines (comments after ';', blanks and empty
// lines skipped, "VOID" read as empty), one value per line.
class TFicheroIdioma : public TFicheroQOR {
 public:
  TFicheroIdioma();
  ~TFicheroIdioma() override;
  // Opens the DEF and takes its bytes; false when it cannot be read.
  bool Abre_Idioma(const char* nombre);

  // The next logical line (a pushed-back line first); counts the lines read.
  void Lee_Linea(DString& linea);
  // The same: with no field separators a line is one field.
  void Lee_Linea_Campo(DString& linea) { Lee_Linea(linea); }
  // The next line read is `linea`.
  void Devuelve_Linea(const DString& linea);
  // The value of language `idioma` of the entry being read, up to FINIDIOMA.
  void Lee_Valores(DString& texto, int idioma);
  bool Al_Final() const { return pos_ >= datos_.size() && !hay_devuelta_; }
  int32_t Contador_Lineas() const { return contador_; }
  size_t Quedan() const { return pos_ < datos_.size() ? datos_.size() - pos_ : 0; }

 private:
  std::string datos_;
  size_t pos_ = 0;
  DString devuelta_;
  bool hay_devuelta_ = false;
  int32_t contador_ = 0;
};

// A checked printf for language texts: only the arguments given are
// substituted, in order, each shown as its own type whatever the conversion
// asks for. A conversion left without an argument, "%p", '*' and widths or
// precisions too large are copied as they stand; "%n" writes nothing. So a
// wrong language file can never read past the arguments or crash the program.
class TArgIdioma {
 public:
  enum class Tipo : uint8_t { Ninguno, Entero, Sin_Signo, Real, Texto };
  TArgIdioma() = default;
  template <class T>
    requires std::is_integral_v<T>
  TArgIdioma(T v) {
    if constexpr (std::is_same_v<T, char>) {
      tipo_ = Tipo::Entero;
      entero_ = static_cast<unsigned char>(v);
    } else if constexpr (std::is_signed_v<T>) {
      tipo_ = Tipo::Entero;
      entero_ = v;
    } else {
      tipo_ = Tipo::Sin_Signo;
      sin_signo_ = v;
    }
  }
  TArgIdioma(double v) : tipo_(Tipo::Real), real_(v) {}
  TArgIdioma(const char* v) : tipo_(Tipo::Texto), texto_(v ? v : "") {}
  TArgIdioma(const CDString& v) : tipo_(Tipo::Texto), texto_(v.Vista()) {}
  TArgIdioma(const DString& v) : tipo_(Tipo::Texto), texto_(v.Vista()) {}
  TArgIdioma(const std::string& v) : tipo_(Tipo::Texto), texto_(v) {}
  TArgIdioma(std::string_view v) : tipo_(Tipo::Texto), texto_(v) {}

  Tipo tipo_ = Tipo::Ninguno;
  long long entero_ = 0;
  unsigned long long sin_signo_ = 0;
  double real_ = 0;
  std::string_view texto_;
};

DString Formatea_Idioma_Lista(const char* formato, const TArgIdioma* args, int n);

template <class... A>
DString Formatea_Idioma(const char* formato, const A&... args) {
  const TArgIdioma lista[] = {TArgIdioma(args)..., TArgIdioma()};
  return Formatea_Idioma_Lista(formato, lista, int(sizeof...(A)));
}

class TIdiomaDef {
 public:
  // `nombre_def`: IDIOMA.DEF; without a folder it is taken in the program folder.
  explicit TIdiomaDef(const char* nombre_def);
  // Frees the section list, not the sections.
  virtual ~TIdiomaDef() = default;
  TIdiomaDef(const TIdiomaDef&) = delete;
  TIdiomaDef& operator=(const TIdiomaDef&) = delete;

  // Stores language and variant. An owner's override registers its sections
  // (the language list first) and loads.
  virtual bool Pon_Idioma(int idioma, DString& error, int variante = 0);
  // Loads the registered sections: from IDIOMA.FST while it is in step with
  // the DEF, language and variant, else from IDIOMA.DEF (then the cache is
  // rewritten). False with a reason in `error` when nothing could be loaded.
  // After every load, from the cache or the DEF, Despues_Lectura runs with
  // the result.
  virtual bool Carga(DString& error, bool permite);
  // Called with the file's macros before they are applied.
  virtual void Ajusta_Macros(TMacrosIdiomaDef& macros) {}
  // The owner's step after a load (ok: something was loaded).
  virtual void Despues_Lectura(bool ok) {}

  // Stores the language and loads again.
  bool Cambia_Idioma(int idioma, DString* error = nullptr);
  const char* Nombre_Idioma(int n) const { return Idiomas.Texto(n); }
  int Num_Idiomas() const { return Idiomas.Num_Lineas(); }
  // Appends "_" and the language's file-name code ("uk", "es" ...), then "."
  // and the extension when one is given: Info, rtf -> Info_es.rtf.
  void Anade_Sufijo_Idioma(DString& nombre, const char* extension) const;
  // "{#}" becomes the language number, "{Xn}" the text of line n of the
  // section with letter X; other texts stay.
  void Expande_Referencia(DString& texto) const;

  // Sections are read in the order they are registered; their letters follow
  // it ('A' the first). The language list is registered by the owner first.
  void Registra_Seccion(TIdiomaSeccion& seccion) { secciones_.Inserta(&seccion); }
  void Quita_Secciones() { secciones_.Vacia(); }
  int Num_Secciones() const { return secciones_.Num_Elems(); }
  TIdiomaSeccion* Seccion(int i) const { return i >= 0 && i < Num_Secciones() ? secciones_.begin()[i] : nullptr; }
  // The registered section with this name (exact case), or null.
  TIdiomaSeccion* Busca_Seccion(const char* nombre) const;

  int Idioma() const { return idioma_; }
  int Variante() const { return variante_; }
  const TStringNomFitx& Nombre_Fichero() const { return nombre_; }

  // The cache, in the program folder.
  bool Lee_Rapido(bool salta_fecha);
  bool Graba_Rapido(DString& error);

  TIdiomaIdiomas Idiomas;

 protected:
  void Expande_Macros();
  void Aplica_Variantes();
  bool Carga_Secciones(DString& error, bool permite);

  int32_t variante_ = 0;
  int32_t idioma_ = 0;

 private:
  VectorP<TIdiomaSeccion> secciones_;
  TStringNomFitx nombre_;
};

// The variant texts of one text: "<d/...>" keeps its content for variant d,
// "<//...>" when no earlier tag was kept; other tags are removed.
void Aplica_Variantes_Texto(DString& texto, int variante);

// Where the loader and the lookups report (tests and the program's log).
namespace fichero_idioma {
// The name of the cache in the program folder.
inline constexpr const char* Nombre_FST = "IDIOMA.FST";
// Whether the message box of a missing line has been shown in this run; tests
// set it back.
bool Aviso_Mostrado();
void Reinicia_Aviso();
}  // namespace fichero_idioma
