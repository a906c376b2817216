#pragma once
// Ciphers for short texts chosen by name, and RC5 in block chaining over a buffer.
#include <cstdint>
#include <memory>

#include "Dstring.h"

namespace CryptoPP {
class BlockTransformation;
}

// A cipher on texts. The source is only read; what the destination receives
// depends on the cipher (see each class).
class TCryptBase {
 public:
  virtual ~TCryptBase() = default;
  virtual void Reservada(const DString& origen, DString& destino);
  virtual void Encripta(const DString& origen, DString& destino);
  virtual bool Desencripta(const DString& origen, DString& destino);
  virtual int32_t Resumen(const DString& origen, DString& destino);
};

// "MD5": the digest of the text as 32 upper-case hexadecimal digits.
class TCryptMD5 : public TCryptBase {
 public:
  int32_t Resumen(const DString& origen, DString& destino) override;
};

// "crypt23": adds 127, 126, 125 ... to the characters, wrapping modulo 256.
class TCrypt23 : public TCryptBase {
 public:
  void Encripta(const DString& origen, DString& destino) override;
  bool Desencripta(const DString& origen, DString& destino) override;
};

// "NSM": adds (i mod 6) - 3 to character i.
class TCryptNSM : public TCryptBase {
 public:
  void Encripta(const DString& origen, DString& destino) override;
  bool Desencripta(const DString& origen, DString& destino) override;
};

// Any other name: leaves the destination alone and fails to decipher.
class TCryptNulo : public TCryptBase {};

// The cipher registered under a name (exact case); the null cipher for an unknown name.
class TCryptQOR : public TCryptBase {
 public:
  explicit TCryptQOR(const char* nombre);
  ~TCryptQOR() override;
  TCryptQOR(const TCryptQOR&) = delete;
  TCryptQOR& operator=(const TCryptQOR&) = delete;

  void Reservada(const DString& origen, DString& destino) override;
  void Encripta(const DString& origen, DString& destino) override;
  bool Desencripta(const DString& origen, DString& destino) override;
  int32_t Resumen(const DString& origen, DString& destino) override;

 private:
  TCryptBase* cifra_;
};

// RC5-32 (8-byte blocks) in cipher block chaining, in place over a caller's buffer.
// The initial vector is the first 8 bytes of the MD5 digest of the key.
// Keys are 0 to 255 bytes; rounds 1 to 255 (the system uses 12). Other values throw
// std::invalid_argument.
class TCryptRC5 {
 public:
  TCryptRC5(const void* clave, int longitud_clave, int rondas);
  ~TCryptRC5();
  TCryptRC5(const TCryptRC5&) = delete;
  TCryptRC5& operator=(const TCryptRC5&) = delete;

  // n must be a multiple of 8; otherwise false and the buffer is left unchanged.
  bool Encripta(void* buffer, int n);
  bool Desencripta(void* buffer, int n);

  void Encripta_Bloque(uint8_t bloque[8]) const;
  void Desencripta_Bloque(uint8_t bloque[8]) const;

 private:
  uint8_t cadena_[16];
  int32_t rondas_;
  std::unique_ptr<CryptoPP::BlockTransformation> cifrador_;  // RC5 encryption
  std::unique_ptr<uint32_t[]> tabla_;  // expanded key, used to decipher
  int32_t long_tabla_;
};
