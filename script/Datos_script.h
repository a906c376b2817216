#pragma once
// What the script editor window works on without a display: the script
// document (a GPS element holding the text of a .sxs file), the breakpoint
// markers of its statements, the mapping of the grammar's byte offsets to the
// editor's character positions, and the interpreter the debugger runs, whose
// host operations that touch the program run on the main thread.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Elemento_gps.h"
#include "Vetrascript.h"

// The script document: its text, file name and modified flag.
class TDatosScript : public TElementoGPS {
 public:
  TDatosScript() : TElementoGPS(TIPO_ELEM_SCRIPT, nullptr) {}

  DString Texto;

  // Writes the text unchanged; clears the modified flag and takes the name.
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  // Reads the whole file as the text; clears the modified flag and takes the name.
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
};

// The position in UTF-16 code units (the editor's characters) of a byte
// offset of UTF-8 text; offsets past the end give the text's length, negative
// ones stay as they are.
int Posicion_Caracter(std::string_view utf8, int32_t byte);

// One statement's marker in the breakpoint margin.
struct TDatosLinea {
  const TTokenCS* Linea = nullptr;  // the statement node (into the tree), or none
  // Toggled on the main thread while the debugger's worker reads it.
  std::atomic<bool> Breakpoint{false};
  int32_t X = -100, Y = -100;       // where the marker was drawn; -100 while not drawn

  TDatosLinea() = default;
  TDatosLinea(const TDatosLinea& o) : Linea(o.Linea), Breakpoint(o.Breakpoint.load()), X(o.X), Y(o.Y) {}
  TDatosLinea& operator=(const TDatosLinea& o) {
    Linea = o.Linea;
    Breakpoint = o.Breakpoint.load();
    X = o.X;
    Y = o.Y;
    return *this;
  }
};

// The markers, indexed by the statement's first byte.
class TDatosLineasBreakpoints {
 public:
  std::vector<TDatosLinea> Lineas;
  int Pulsada = -1;  // the marker under the mouse press

  // Forgets every marker, then gives each positioned statement of the tree
  // (depth first, a node before its children) the entry of its first byte.
  void Carga(const TTokenCS& raiz);
  // The first drawn marker within |dx| + |dy| < 4 of the point; -1 when none.
  int Busca_Marca(int x, int y) const;
  // Some statement with its breakpoint set contains the node's first byte.
  bool Hay_Breakpoint(const TTokenCS& nodo) const;
  // Toggles the marker of the statement whose entry is i (tests and the margin).
  void Alterna(int i);
};

// The interpreter of a debug run. The executor runs on the debugger's worker
// thread; every host operation that can touch a window, the document or the
// view (a host function or method, a property read or written, the
// configuration) runs through En_Principal, the synchronised call to the main
// thread, while variables and the interpreter's own functions (the
// "VetraScript" object) stay on the worker. An exception a host operation
// raises on the main thread is raised again on the worker.
class TVetraScriptDepurado : public TVetraScript {
 public:
  using TLlamadaPrincipal = std::function<void(const std::function<void()>&)>;
  TLlamadaPrincipal En_Principal;

  void Resuelve_Token(TTokenCS& token, bool valor) override;
  void Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) override;
  void Ejecuta_Funcion(TTokenCS& nombre, TTokenCS& argumentos, TTokenCS& resultado) override;

 private:
  void Sincroniza(const std::function<void()>& operacion);
};
