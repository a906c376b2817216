#pragma once
// The security record (G record) of the IGC files the program writes: an RSA
// signature over every byte before the first G line, and the check of such a
// record and of the older MD5 kind.
#include <cstdint>

#include "Dstring.h"
#include "Firma_qor.h"

// The pair that signs IGC files (layout of Clave_RSA_Programa).
extern const uint8_t Clave_RSA_IGC[kLongitudClaveRSA];

class TClausVetra_IGC : public TClausVetra {
 public:
  TClausVetra_IGC();
};

class TFirmaVetraIGC {
 public:
  TFirmaVetraIGC();
  ~TFirmaVetraIGC();
  TFirmaVetraIGC(const TFirmaVetraIGC&) = delete;
  TFirmaVetraIGC& operator=(const TFirmaVetraIGC&) = delete;

  // The record begins with one of the program's two prefixes.
  static bool Es_Firma_Propia(const char* g);
  // The G record of the bytes, in lines of 70, 68, 68 and 62 characters, with
  // no line end after the last. False, g emptied, when signing fails.
  bool Firma(const void* bytes, int n, DString& g);
  // The record matches the bytes.
  bool Comprueba(const void* bytes, int n, const char* g);

 private:
  TClausVetra_IGC* claves_;
  TCriptoHash* hash_;
};
