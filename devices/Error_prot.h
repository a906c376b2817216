#pragma once
// The error of a device protocol: a text for the user, a technical detail
// (the bytes received, the step that failed) and whether the operation may be
// tried again. Thrown and caught by value. Building one with a message also
// writes its "COMM Error: " line to the program's log.
#include "Dstring.h"

class TErrorPr {
 public:
  DString Mensaje;
  DString Detalle;
  bool Reintentable = false;  // a time-out, a short or garbled answer
  bool No_Responde = false;   // the device sent nothing at all

  TErrorPr() = default;
  // The detail gets " " + extra when extra is not null. Logging never fails
  // the construction: a log that throws leaves "(...)" after the message.
  TErrorPr(bool reintentable, const char* mensaje, const char* detalle, const char* extra = nullptr);
  TErrorPr(const TErrorPr&) = default;
  TErrorPr& operator=(const TErrorPr&) = default;
};

// The device sent nothing within its time-out: retriable, language text 1 of
// "Comunicaciones", detail "No contesta".
class TErrorPrNoResponde : public TErrorPr {
 public:
  TErrorPrNoResponde();
};

[[noreturn]] void Lanza_ErrorPr(bool reintentable, const char* mensaje, const char* detalle,
                                const char* extra = nullptr);
[[noreturn]] void Relanza_ErrorPr(const TErrorPr& error);
