#pragma once
// Small utilities: UTF-16 copies of texts, checks for files the program needs and
// the Windows 9x test.
#include "Dstring.h"

// A UTF-16 copy of a text, for calls that take wide strings.
class DUString {
 public:
  // The first `longitud` bytes of `texto` (its whole length when negative), decoded
  // from UTF-8 (Windows-1252 when they are not valid UTF-8) and terminated.
  explicit DUString(const char* texto, int longitud = -1);
  ~DUString() { delete[] texto_; }
  DUString(const DUString&) = delete;
  DUString& operator=(const DUString&) = delete;

  const char16_t* Texto() const { return texto_; }
  // Room in characters: the length in bytes plus 20.
  int Capacidad() const { return capacidad_; }

 private:
  char16_t* texto_;
  int capacidad_;
};

// True when the file-name part of `nombre` is a file in the program folder. Otherwise
// `error` becomes `formato` with its "%s" replaced by `nombre`, then CR LF, the full
// path in parentheses and CR LF, and the result is false.
bool Comprueba_Fichero_Programa(const char* nombre, const char* formato, DString& error);

// The Windows 9x family: never on this platform.
bool Es_Windows_9x();

// One line without time stamp in the program's log, when there is one
// (defined with the log, Registra.cpp).
void Traza(const char* texto);
