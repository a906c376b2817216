#pragma once
// RSA signatures (PKCS#1 v1.5 over SHA-1) carried as hexadecimal text, and the
// random source the cipher library is given.
#include <cryptopp/cryptlib.h>

#include <cstddef>
#include <cstdint>

#include "Dstring.h"

// The program's own RSA key pair: eight unsigned big-endian integers, n (128 bytes),
// e (8), p (64), q (64), d (128), d mod (p - 1) (64), d mod (q - 1) (64) and
// q^-1 mod p (64).
constexpr size_t kLongitudClaveRSA = 584;
extern const uint8_t Clave_RSA_Programa[kLongitudClaveRSA];

// Base of the key holders: an owned signer and verifier, either of which may be null.
class TClausVetra {
 public:
  TClausVetra() = default;
  virtual ~TClausVetra();
  TClausVetra(const TClausVetra&) = delete;
  TClausVetra& operator=(const TClausVetra&) = delete;

  CryptoPP::PK_Signer* Firmador() const { return firmador_; }
  CryptoPP::PK_Verifier* Verificador() const { return verificador_; }

 protected:
  // Builds the signer and the verifier from a key in the form of Clave_RSA_Programa.
  // Throws CryptoPP::Exception for a key of the wrong length.
  void Carga_Clave_RSA(const uint8_t* clave, size_t longitud);

  CryptoPP::PK_Signer* firmador_ = nullptr;
  CryptoPP::PK_Verifier* verificador_ = nullptr;
};

// Signs bytes into text and checks such text. Signature text: each byte as two
// digits of "0123456789ABCDEF", the low nibble first.
class TCriptoHash {
 public:
  explicit TCriptoHash(TClausVetra* claves) : claves_(claves) {}
  bool Firma(const void* bytes, int n, DString& texto);
  bool Verifica(const void* bytes, int n, const DString& firma);

 private:
  TClausVetra* claves_;
};

// 0..15 for "0123456789ABCDEF" (upper case only), 17 for any other character.
int Valor_Digito_Hex(char c);

// The system's random source: each byte is Aleatorio (256). Constructing one reseeds
// the generator with the time in seconds (Inicia_Aleatorio).
class TFuenteAleatoria : public CryptoPP::RandomNumberGenerator {
 public:
  TFuenteAleatoria();
  void GenerateBlock(CryptoPP::byte* salida, size_t n) override;
  std::string AlgorithmName() const override { return "TFuenteAleatoria"; }
};

// The pool handed to the signer: a random source that, once constructed, seeds
// itself by drawing and discarding `semilla` bytes from a second source.
class AutoSeededRandomPool : public TFuenteAleatoria {
 public:
  explicit AutoSeededRandomPool(bool bloqueante = false, unsigned semilla = 32);
};
