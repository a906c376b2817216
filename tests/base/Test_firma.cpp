/*
 * Checks RSA signatures carried as hexadecimal text, and the random source seeded from the clock.
 * A key holder loads the program's key, TCriptoHash signs a message with it into 256 characters,
 * and the same class reads such text back to verify it. Crypto++ serves as an independent
 * reference, fed with the key parts that Entero cuts out of the same stored bytes. The random
 * tests replay the project's generator from the same second, so they retry when the clock ticks
 * during the draw.
 */
#include <gtest/gtest.h>

#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <ctime>
#include <string>
#include <vector>

#include "Angulos.h"
#include "Firma_qor.h"

namespace {

// The key holder the flight-file code builds: the program's key.
class TClavesPrograma : public TClausVetra {
 public:
  TClavesPrograma() { Carga_Clave_RSA(Clave_RSA_Programa, kLongitudClaveRSA); }
};

class TSinClaves : public TClausVetra {};

// Reads n bytes at offset desde as an unsigned big-endian number, which is Decode's default.
CryptoPP::Integer Entero(size_t desde, size_t n) {
  CryptoPP::Integer v;
  v.Decode(Clave_RSA_Programa + desde, n);
  return v;
}

bool Verifica(TClausVetra& claves, const std::string& datos, const std::string& firma) {
  DString f;
  f.Asigna_Texto(firma.c_str());
  return TCriptoHash(&claves).Verifica(datos.data(), int(datos.size()), f);
}

std::string Firma(TClausVetra& claves, const std::string& datos) {
  DString f;
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which this string function
  // cannot do.
  EXPECT_TRUE(TCriptoHash(&claves).Firma(datos.data(), int(datos.size()), f));
  return f.Texto();
}

const std::string kVuelo = "B1101355206343N00006198WA0058700558\r\nB1101455206259N00006295WA0059300556\r\n";

}  // namespace

TEST(Firma, StoredKeyIsAConsistent1024BitPair) {
  // The parts lie back to back, each offset being the previous one plus its length: 136 + 64 = 200
  // for q, 200 + 64 = 264 for d. The last ends at byte 584.
  const CryptoPP::Integer n = Entero(0, 128), e = Entero(128, 8), p = Entero(136, 64), q = Entero(200, 64),
                          d = Entero(264, 128), dp = Entero(392, 64), dq = Entero(456, 64), u = Entero(520, 64);
  EXPECT_EQ(n.BitCount(), 1024u);
  EXPECT_EQ(p * q, n);
  CryptoPP::InvertibleRSAFunction k;
  // Initialize wants d before p and q, unlike the stored order.
  k.Initialize(n, e, d, p, q, dp, dq, u);
  CryptoPP::AutoSeededRandomPool rng;
  EXPECT_TRUE(k.Validate(rng, 3));
}

TEST(Firma, SignatureTextIsLowNibbleFirstAndMatchesTheLibrary) {
  TClavesPrograma claves;
  const std::string texto = Firma(claves, kVuelo);
  ASSERT_EQ(texto.size(), 256u);

  // The same signature made directly by the library (PKCS#1 v1.5 is deterministic).
  CryptoPP::InvertibleRSAFunction k;
  k.Initialize(Entero(0, 128), Entero(128, 8), Entero(264, 128), Entero(136, 64), Entero(200, 64),
               Entero(392, 64), Entero(456, 64), Entero(520, 64));
  CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Signer ref(k);
  CryptoPP::AutoSeededRandomPool rng;
  std::vector<CryptoPP::byte> firma(ref.MaxSignatureLength());
  ASSERT_EQ(ref.SignMessage(rng, reinterpret_cast<const CryptoPP::byte*>(kVuelo.data()), kVuelo.size(), firma.data()),
            128u);
  const char* d = "0123456789ABCDEF";
  std::string esperado;
  // The low half goes first: 0x1F gives d[15] then d[1], "F1".
  for (CryptoPP::byte b : firma) esperado += {d[b & 15], d[b >> 4]};
  EXPECT_EQ(texto, esperado);

  EXPECT_EQ(Firma(claves, kVuelo), texto) << "signing twice gives the same text";
  EXPECT_TRUE(Verifica(claves, kVuelo, texto));
  EXPECT_TRUE(Verifica(claves, "", Firma(claves, ""))) << "empty message";
}

TEST(Firma, AnyChangeFailsVerification) {
  TClavesPrograma claves;
  const std::string texto = Firma(claves, kVuelo);
  ASSERT_TRUE(Verifica(claves, kVuelo, texto));

  for (size_t i : {size_t(0), kVuelo.size() / 2, kVuelo.size() - 1}) {
    std::string datos = kVuelo;
    datos[i] ^= 0x01;
    EXPECT_FALSE(Verifica(claves, datos, texto)) << "message byte " << i;
  }
  for (size_t byte : {size_t(0), size_t(64), size_t(127)}) {
    std::string otra = texto;
    // Either replacement is a valid digit, so the refusal comes from the signature itself and not
    // from the parsing.
    otra[2 * byte] = otra[2 * byte] == '0' ? '1' : '0';  // low nibble of one signature byte
    EXPECT_FALSE(Verifica(claves, kVuelo, otra)) << "signature byte " << byte;
  }
  EXPECT_FALSE(Verifica(claves, kVuelo.substr(1), texto));
  EXPECT_FALSE(Verifica(claves, kVuelo + "x", texto));
}

TEST(Firma, MalformedTextsFail) {
  TClavesPrograma claves;
  const std::string texto = Firma(claves, kVuelo);
  std::string minusculas = texto;
  for (char& c : minusculas) c = char(std::tolower(static_cast<unsigned char>(c)));
  // Without a letter among its digits the lowercase copy would be the valid text itself.
  ASSERT_NE(minusculas, texto);

  const std::string casos[] = {
      minusculas,
      texto.substr(0, 100) + " " + texto.substr(101),
      texto.substr(0, 100) + "\n" + texto.substr(101),
      texto.substr(0, 254),            // one byte short
      texto + "00",                    // one byte too many
      "",
      texto.substr(0, 10) + "G" + texto.substr(11),
  };
  for (const std::string& c : casos) EXPECT_FALSE(Verifica(claves, kVuelo, c)) << c;
  // A last odd character is not read.
  EXPECT_TRUE(Verifica(claves, kVuelo, texto + "Z"));
}

TEST(Firma, HolderWithoutKeysFails) {
  TSinClaves vacio;
  DString f;
  f.Asigna_Texto("unchanged");
  EXPECT_FALSE(TCriptoHash(&vacio).Firma(kVuelo.data(), int(kVuelo.size()), f));
  EXPECT_STREQ(f.Texto(), "unchanged");
  TClavesPrograma claves;
  // The signature itself is good, so only the empty holder can make this fail.
  EXPECT_FALSE(Verifica(vacio, kVuelo, Firma(claves, kVuelo)));
}

TEST(Firma, HexDigitValues) {
  // 17 marks a non-digit, outside the 0 to 15 of real digits. The cases include neighbours of both
  // ranges, such as '/' before '0' and '@' before 'A', and 0xC1, which is 'A' with the high bit
  // set.
  const struct {
    char c;
    int v;
  } casos[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 17}, {'f', 17}, {'G', 17},
               {' ', 17}, {'\n', 17}, {'\0', 17}, {'/', 17}, {':', 17}, {'@', 17}, {char(0xC1), 17}};
  for (const auto& c : casos) EXPECT_EQ(Valor_Digito_Hex(c.c), c.v) << int(c.c);
}

TEST(Firma, ByteOneFHasTheTextF1) {
  // A key holder's signature byte 0x1F is written "F1"; the verifier reads "F1" as 0x1F.
  // Find a message whose signature holds 0x1F, then check its text at that place.
  TClavesPrograma claves;
  CryptoPP::RSAFunction publica;
  publica.Initialize(Entero(0, 128), Entero(128, 8));
  // Each try offers 128 bytes, so 200 tries give 25600 chances at a 1 in 256 value, about 100 hits
  // expected.
  for (int intento = 0; intento < 200; ++intento) {
    const std::string datos = "message " + std::to_string(intento);
    const std::string texto = Firma(claves, datos);
    for (size_t k = 0; k < 128; ++k) {
      // Comparing at even places only keeps a match from straddling two signature bytes.
      if (texto.compare(2 * k, 2, "F1") != 0) continue;
      // Recover the raw signature independently and check the byte.
      std::vector<CryptoPP::byte> raw(128);
      for (size_t j = 0; j < 128; ++j)
        raw[j] = CryptoPP::byte(Valor_Digito_Hex(texto[2 * j + 1]) << 4 | Valor_Digito_Hex(texto[2 * j]));
      EXPECT_EQ(raw[k], 0x1F);
      CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Verifier v(publica);
      // The byte check above decodes what the search matched; this one makes the library accept
      // all 128 bytes, which a swapped nibble order would break.
      EXPECT_TRUE(v.VerifyMessage(reinterpret_cast<const CryptoPP::byte*>(datos.data()), datos.size(), raw.data(),
                                  raw.size()));
      return;
    }
  }
  FAIL() << "no signature byte 0x1F in 200 signatures";
}

TEST(FuenteAleatoria, BytesAreTheGeneratorSeededWithTheTime) {
  for (int intento = 0; intento < 5; ++intento) {
    const std::time_t antes = std::time(nullptr);
    TFuenteAleatoria fuente;
    CryptoPP::byte bloque[64];
    fuente.GenerateBlock(bloque, sizeof bloque);
    const CryptoPP::byte uno = fuente.GenerateByte();
    if (std::time(nullptr) != antes) continue;  // the second changed on the way
    // Same seed as the source took, so the replay must follow the same order: 64 block bytes, then
    // the single one.
    Inicia_Aleatorio(unsigned(antes));
    for (CryptoPP::byte b : bloque) ASSERT_EQ(b, Aleatorio(256));
    EXPECT_EQ(uno, Aleatorio(256));
    return;
  }
  FAIL() << "the clock kept changing second";
}

TEST(FuenteAleatoria, PoolDiscardsItsSeedBytes) {
  for (int intento = 0; intento < 5; ++intento) {
    const std::time_t antes = std::time(nullptr);
    AutoSeededRandomPool pool(false, 16);
    CryptoPP::byte bloque[8];
    pool.GenerateBlock(bloque, sizeof bloque);
    if (std::time(nullptr) != antes) continue;
    Inicia_Aleatorio(unsigned(antes));
    // The pool spent 16 draws on its seed, so its first byte is the 17th draw.
    for (int i = 0; i < 16; ++i) Aleatorio(256);
    for (CryptoPP::byte b : bloque) ASSERT_EQ(b, Aleatorio(256));
    return;
  }
  FAIL() << "the clock kept changing second";
}
