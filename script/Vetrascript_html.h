#pragma once
// HTML templates with embedded script: every "<@@@[ ... ]@@@>" block of a
// page is run by one interpreter (variables carry from block to block) and
// replaced by what it echoed; the result is written as a new file.
#include <functional>

#include "Vetrascript.h"

class TVetraScriptHtml : public TVetraScript {
 public:
  // Runs a block instead of the interpreter when set: code, error, output.
  using TEjecutorBloque = std::function<bool(const DString& codigo, DString& error, DString& salida)>;
  TEjecutorBloque Ejecutor_Bloque;
  // A block whose output holds a block is run again; a template that keeps
  // reproducing its blocks stops after this many expansions.
  int Max_Expansiones = 1000;

  // Expands the template into the output file; prefijo is put before the
  // code of every block. False with the reason in error, and no file written.
  bool Expande_Plantilla(const char* plantilla, const char* prefijo, const char* salida, DString& error);
  bool Ejecuta_Bloque(const DString& codigo, DString& error, DString& salida);
};
