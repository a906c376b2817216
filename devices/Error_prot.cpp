/*
 * Builds, logs and throws protocol errors; the log line is written when an error is first built
 * from its texts, not when it is copied.
 */
#include "Error_prot.h"

#include "Idioma_gps.h"
#include "Registra.h"

TErrorPr::TErrorPr(bool reintentable, const char* mensaje, const char* detalle, const char* extra)
    : Mensaje(mensaje ? mensaje : ""), Detalle(detalle ? detalle : ""), Reintentable(reintentable) {
  if (extra) {
    Detalle.Anade_Texto(" ");
    Detalle.Anade_Texto(extra);
  }
  try {
    if (TRegistraGPS* r = Registro_GPS()) r->Error_Dispositivo(Mensaje.Texto(), Detalle.Texto());
  } catch (...) {
    Mensaje.Anade_Texto("(...)");
  }
}

TErrorPrNoResponde::TErrorPrNoResponde() : TErrorPr(true, Idioma_Comunicaciones.Texto(1), Idioma_Comunicaciones.Texto(154)) {
  No_Responde = true;
}

void Lanza_ErrorPr(bool reintentable, const char* mensaje, const char* detalle, const char* extra) {
  throw TErrorPr(reintentable, mensaje, detalle, extra);
}

// Throws a plain TErrorPr even for a TErrorPrNoResponde, but No_Responde is a base field and
// survives the copy.
void Relanza_ErrorPr(const TErrorPr& error) { throw TErrorPr(error); }
