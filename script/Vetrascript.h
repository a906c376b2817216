#pragma once
// The host side of Vetrascript: the script's named variables, the values a
// script makes (texts, numbers, coordinates, arrays, broadcast channels), the
// objects Senderix (the program's command table) and VetraScript (the
// interpreter's own functions), and the callbacks through which the main
// window runs program commands for a script.
//
// An object reference is "$" and a handle of this interpreter's handle table,
// never an address: a handle names a script object the interpreter keeps
// alive for the whole run, or a document element by address and id, checked
// against the document on every use, so a reference to an element closed
// since ends the run with a script error instead of reading freed memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Vetrascript_base.h"

class TProyeccion;
class TVisor_Senderix;

// A named variable (the debugger lists them through Texto_Valor).
class TVarBase {
 public:
  virtual ~TVarBase() = default;
  virtual DString Texto_Valor() const { return DString("!!!"); }
  DString Nombre;
  DString Texto;
  int32_t Entero = 0;
};

// A value object: a text, a number or a coordinate.
class TVarVetra final : public TElementoGPS {
 public:
  enum : int32_t { Tipo_Texto = 0, Tipo_Numero = 2, Tipo_Coordenada = 3 };
  TVarVetra() : TElementoGPS(TIPO_ELEM_OTRO, nullptr) {}

  int32_t Tipo_Valor = Tipo_Texto;
  DString Texto;
  // The length of Texto as the last in-place append left it; -1 once the
  // text is changed any other way.
  int32_t Longitud_Texto = -1;
  int32_t Entero = 0;
  double Numero = 0;
  TPuntoCoord Coord;

  // Writes exactly the value's text (no separator after it).
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  // A coordinate value enlarges the rectangle by its point.
  bool Anyade_Limites(TRectCoord& rect) override;
  TPuntoCoord* Coordenada() override { return Tipo_Valor == Tipo_Coordenada ? &Coord : nullptr; }
};

// An array of values, owning them.
class TVecVetra : public TElementoGPS {
 public:
  TVecVetra() : TElementoGPS(TIPO_ELEM_OTRO, nullptr) {}
  std::vector<std::unique_ptr<TElementoGPS>> Elementos;
};

// A broadcast channel: its texts are written by the script, sent by
// StartBroadcast.
class TBroadCastChannel : public TElementoGPS {
 public:
  TBroadCastChannel() : TElementoGPS(TIPO_ELEM_OTRO, nullptr) {}
  DString Id, Name, Web;
};

class TVetraScript;

// A script variable bound to an element, owning it or not.
class TVarVetraScript : public TVarBase {
 public:
  ~TVarVetraScript() override;
  // A text value's text, else a number with one decimal; other elements: their name.
  DString Texto_Valor() const override;
  TElementoGPS* Elemento = nullptr;
  bool Propio = false;
  // The interpreter's handle of a referenced element (0 for an owned value).
  uint32_t Handle = 0;
  TVetraScript* Interprete = nullptr;
};

class TVetraScript : public TVetraScriptBase {
 public:
  // Program command id and text; the element the command gives, or null.
  using TOnCommand = std::function<TElementoGPS*(void* sender, int id, const char* texto, uint8_t flag)>;
  using TOnRepaint = std::function<void(int)>;
  using TOnConfigChanged = std::function<void(const char* seccion, const char* clave)>;
  // Draws the element into an image file; false with the reason in error.
  using TOnCreateImage =
      std::function<bool(TElementoGPS* elem, const char* fichero, int ancho, int alto, DString& error)>;
  using TOnDownloadMap = std::function<void(const char* texto)>;
  using TOnConfigComm = std::function<void(int, const char*, const char*, int)>;

  TVetraScript();
  ~TVetraScript() override;

  TVisor_Senderix* Visor = nullptr;
  TOnCommand OnCommand;
  TOnRepaint OnRepaint;
  TOnConfigChanged OnConfigChanged;
  TOnCreateImage OnCreateGraph;
  TOnCreateImage OnCreateView2D;
  TOnDownloadMap OnDownloadMap;
  TOnConfigComm OnConfigComm;
  // Whether the host shows web pages (commands CloseWeb and OpenWebPage).
  bool Web_Disponible = false;
  // The pause between two reads of the live position (MovingMapCoord).
  int Espera_Posicion_ms = 500;

  // ---- variables
  // The element bound to the name: "Senderix" is the viewer's own element;
  // an absent name raises "Unknown variable '%s' ".
  TElementoGPS* Valor_Variable(const DString& nombre);
  // Index of the name, -1 when absent.
  int Busca_Variable(const DString& nombre) const;
  void Asigna_Variable(const DString& nombre, TElementoGPS* elem, bool propio);
  int Num_Variables() const { return int(variables_.size()); }
  const TVarVetraScript& Variable(int i) const { return *variables_[size_t(i)]; }
  TProyeccion* Proyeccion() const { return proyeccion_.get(); }

  // ---- the executor's operations
  void Resuelve_Token(TTokenCS& token, bool valor) override;
  void Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) override;
  void Ejecuta_Funcion(TTokenCS& nombre, TTokenCS& argumentos, TTokenCS& resultado) override;
  TTextoVariable Texto_Variable(const TTokenCS& palabra) override;
  void Resuelve_Valor(const TTokenCS& nombre, TTokenCS& valor) override;

  // ---- object references
  // The handle of an element (a new one the first time it is named).
  uint32_t Handle(TElementoGPS* elem);
  // Makes the token a reference to the element.
  void Pon_Objeto(TTokenCS& token, TElementoGPS* elem) { token.Pon_Objeto(Handle(elem)); }
  // The element of an object reference: "Should be an Object!" for another
  // kind, "Internal VetraScript Error" for a text that is not "$" and a
  // number above 0, "Invalid object" for a handle that names nothing and
  // "Object no longer exists" for a document element closed since.
  TElementoGPS* Objeto(const TTokenCS& token);
  // The element of a handle, with the last two errors of Objeto.
  TElementoGPS* Elemento_Handle(uint64_t handle);
  // A reference to a part of another object (a child, a polyline of a map's
  // vector map): valid while that object is and still holds the part.
  void Pon_Objeto_Hijo(TTokenCS& token, TElementoGPS* hijo, TElementoGPS* padre);
  // A script object kept alive until the interpreter ends; its reference.
  TElementoGPS* Guarda_Objeto(std::unique_ptr<TElementoGPS> objeto);
  // Makes the token a coordinate literal: "C" and the coordinate's text.
  static void Pon_Coordenada(TTokenCS& token, const TPuntoCoord& c);
  // A new coordinate value (kept by the interpreter) referenced by the token.
  void Pon_Valor_Coordenada(TTokenCS& token, const TPuntoCoord& c);
  // A coordinate literal or a reference to a coordinate value.
  bool Lee_Coordenada_Token(const TTokenCS& token, TPuntoCoord& c);
  // The names of a dotted word or a word.
  static void Lista_Nombres(const TTokenCS& token, std::vector<DString>& nombres);
  [[noreturn]] static void Error_Funcion_Desconocida(const DString& nombre);

  // ---- argument readers over the argument group of the call in progress
  int Num_Argumentos() const;
  void Comprueba_Num_Argumentos(int n, const char* nombre) const;
  int32_t Argumento_Entero(int i) const;
  double Argumento_Real(int i) const;
  DString Argumento_Texto(int i) const;
  TPuntoCoord Argumento_Coordenada(int i);
  TElementoGPS* Argumento_Objeto(int i);
  // "0xff" reads as hexadecimal, else the decimal text up to its first non-digit.
  static int32_t Entero_Texto(const DString& texto);

  // ---- the command tables
  TElementoGPS* Comando_Host(int id, const char* texto);
  static int Id_Comando_Objeto(const DString& nombre);
  void Ejecuta_Comando(const DString& nombre, TTokenCS& argumentos, TTokenCS& resultado);
  void Ejecuta_Funcion_Script(const DString& nombre, TTokenCS& argumentos, TTokenCS& resultado);
  virtual void Ejecuta_Metodo(TElementoGPS* objeto, const DString& nombre, TTokenCS& argumentos,
                              TTokenCS& resultado);
  TElementoGPS* Nuevo_Objeto(const DString& tipo);

  // ---- properties
  virtual void Lee_Propiedad(TElementoGPS* objeto, std::vector<DString> nombres, TTokenCS& resultado);
  virtual void Escribe_Propiedad(TElementoGPS* objeto, std::vector<DString> nombres, const TTokenCS& valor);
  void Escribe_Config(const char* seccion, const char* clave, const char* texto);

  // ---- the methods of each kind of object
  void Metodo_Track(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado);
  void Metodo_Baliza(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado);
  void Metodo_Balizas(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado);
  void Metodo_Relieve(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado);
  void Metodo_Polilinea(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado);
  void Metodo_Mapa(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado);
  void Metodo_Texto(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado);
  void Metodo_Vector(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado);

 protected:
  // Raises "Function not available in this version: NAME" for a command
  // whose subsystem has not installed its callback.
  [[noreturn]] static void No_Disponible(const DString& nombre);

 private:
  struct TEntradaHandle {
    TElementoGPS* Elemento = nullptr;
    uint64_t Id = 0;
    bool Del_Script = false;  // kept by this interpreter: alive for the whole run
    uint32_t Padre = 0;       // a part of the object of this handle (0: none)
    int32_t Indice = -1;      // where a track point was last found in its track
  };
  bool Es_Del_Script(const TElementoGPS* e) const;
  static bool Contiene_Parte(TElementoGPS* padre, const TElementoGPS* parte);
  static bool Punto_De_Track(TElementoGPS* padre, TEntradaHandle& entrada);
  void Inicia_Broadcast(TElementoGPS* canal);
  // The variable a plain word of the parsed tree names, looked up once a run
  // and kept on the word (variables are never removed, so the binding holds
  // for the run); null for an absent name (not kept: a later statement may
  // make it) and for the names read otherwise than as variables.
  TVarVetraScript* Variable_Palabra(const TTokenCS& palabra);
  // An assignment of a number or a text to a variable bound to a value of
  // its own: the value is rewritten where no reference has been taken to it,
  // as a new value would read. False (nothing done) otherwise.
  bool Asigna_En_Sitio(TVarVetraScript& var, const TTokenCS& v);
  TElementoGPS* Lee_Directorio(const DString& patron);

  std::vector<std::unique_ptr<TVarVetraScript>> variables_;
  std::unordered_map<std::string, int> indice_variables_;
  std::vector<TEntradaHandle> handles_;
  std::unordered_map<const TElementoGPS*, uint32_t> handle_de_;
  std::vector<std::unique_ptr<TElementoGPS>> objetos_;
  std::unique_ptr<TProyeccion> proyeccion_;
  // The argument group of the call in progress.
  TTokenCS* argumentos_ = nullptr;
};
