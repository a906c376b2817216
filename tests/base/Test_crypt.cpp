/*
 * Checks the ciphers chosen by name in TCryptQOR and the RC5 block cipher in TCryptRC5. The named
 * ciphers are driven through small helpers that turn std::string into DString and back, with known
 * texts, round trips and the cases that must leave the destination alone. RC5 is compared first
 * block by block with fixed vectors, then as a whole chain with the CBC mode of Crypto++, which
 * serves as an independent reference. The last tests fix the accepted lengths, keys and rounds.
 */
#include <gtest/gtest.h>

// Must come before md5.h: Crypto++ declares the CryptoPP::Weak namespace, used below for the
// reference digest, only when this is defined.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/rc5.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Crypt_qor.h"

namespace {

// Goes through c_str(), so a text with a NUL inside would be cut there.
DString Texto(const std::string& s) {
  DString d;
  d.Asigna_Texto(s.c_str());
  return d;
}

std::string Cadena(const DString& d) { return d.Texto(); }

// Builds a new cipher for each call, so no state of one call can help or spoil the next.
std::string Encripta(const char* cifra, const std::string& s) {
  TCryptQOR c(cifra);
  DString d;
  c.Encripta(Texto(s), d);
  return Cadena(d);
}

// The result flag is optional; callers that pass ok also check what Desencripta returned.
std::string Desencripta(const char* cifra, const std::string& s, bool* ok = nullptr) {
  TCryptQOR c(cifra);
  DString d;
  const bool r = c.Desencripta(Texto(s), d);
  if (ok) *ok = r;
  return Cadena(d);
}

// Reads two hex digits per byte, so "21A5" gives 0x21 and 0xA5; an odd last digit is ignored.
std::vector<uint8_t> Bytes(const char* hex) {
  std::vector<uint8_t> r;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) r.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  return r;
}

}  // namespace

// crypt23 adds 127 to the first character, 126 to the second and so on: 'a' is 97 + 127 = 224 and
// 'b' is 98 + 126 = 224, both 0xE0. NSM subtracts 3 - (i mod 6): 'a' becomes '^' (97 - 3), 'd'
// stays, and 'g', at index 6, starts the cycle again with -3.
TEST(CryptPorNombre, Crypt23AndNsmKnownTexts) {
  EXPECT_EQ(Encripta("crypt23", "ab"), "\xE0\xE0");
  EXPECT_EQ(Encripta("NSM", "abcdefg"), "^`bdfhd");
  bool ok = false;
  EXPECT_EQ(Desencripta("crypt23", "\xE0\xE0", &ok), "ab");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Desencripta("NSM", "^`bdfhd", &ok), "abcdefg");
  EXPECT_TRUE(ok);
}

TEST(CryptPorNombre, RoundTripsIncludingTheWrapOfTheOffset) {
  // 400 characters: crypt23's added value passes 0 and wraps; NSM's cycle repeats.
  std::string largo;
  // Chosen so that crypt23 never yields a NUL, which would cut the text: character plus offset is
  // 160 - 90 * (i / 90), that is 160, 70, -20, -110 and -200, none a multiple of 256.
  for (int i = 0; i < 400; ++i) largo += char('!' + i % 90);
  for (const char* cifra : {"crypt23", "NSM"}) {
    for (const std::string& s : {std::string("x"), std::string("Zone 31, Área Sur"), largo}) {
      const std::string e = Encripta(cifra, s);
      ASSERT_EQ(e.size(), s.size()) << cifra;
      EXPECT_NE(e, s) << cifra;
      bool ok = false;
      EXPECT_EQ(Desencripta(cifra, e, &ok), s) << cifra;
      EXPECT_TRUE(ok);
    }
  }
  // Character 300 gets 127 - 300 = -173, that is +83.
  EXPECT_EQ(uint8_t(Encripta("crypt23", largo)[300]), uint8_t(largo[300] + 83));
}

TEST(CryptPorNombre, CharacterThatWouldBecomeNulEndsTheText) {
  // 0x81 + 127 and 0x82 + 126 are 256: the text stops before them.
  EXPECT_EQ(Encripta("crypt23", "\x81" "bc"), "");
  // The literal is split because a hex escape would otherwise swallow the 'c' as another digit.
  EXPECT_EQ(Encripta("crypt23", "a\x82" "c"), "\xE0");
  // Character 3 of NSM is unchanged, so only 3 - (i mod 6) maps to 0.
  EXPECT_EQ(Encripta("NSM", "ab\x01" "d"), "^`");
}

// Source and destination are one string here, so a cipher may not empty or overwrite the
// destination before it has read the source.
TEST(CryptPorNombre, DestinationMayBeTheSource) {
  TCryptQOR c("crypt23");
  DString s = Texto("abc");
  c.Encripta(s, s);
  EXPECT_EQ(Cadena(s), "\xE0\xE0\xE0");
  EXPECT_TRUE(c.Desencripta(s, s));
  EXPECT_EQ(Cadena(s), "abc");
}

// Names match exactly, with their case and without trimming. Any other name, null included, gives
// a cipher that reports failure on deciphering and touches no destination; the text placed in d
// beforehand tells "untouched" from "emptied".
TEST(CryptPorNombre, UnknownNamesSelectTheNullCipher) {
  for (const char* nombre : {"md5", "Crypt23", "nsm", "", "crypt23 ", static_cast<const char*>(nullptr)}) {
    TCryptQOR c(nombre);
    DString d = Texto("as it was");
    c.Encripta(Texto("abc"), d);
    EXPECT_EQ(Cadena(d), "as it was") << (nombre ? nombre : "(null)");
    EXPECT_FALSE(c.Desencripta(Texto("abc"), d));
    EXPECT_EQ(Cadena(d), "as it was");
    EXPECT_EQ(c.Resumen(Texto("abc"), d), 0);
    EXPECT_EQ(Cadena(d), "as it was");
  }
}

// Resumen returns 0 here as it does for ciphers without a digest, so only the destination shows
// whether one was written. An empty string has a digest too, in upper-case hex like the others.
TEST(CryptPorNombre, Md5DigestsOnly) {
  TCryptQOR c("MD5");
  DString d;
  EXPECT_EQ(c.Resumen(Texto("abc"), d), 0);
  EXPECT_EQ(Cadena(d), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(c.Resumen(DString(), d), 0);
  EXPECT_EQ(Cadena(d), "D41D8CD98F00B204E9800998ECF8427E");
  d = Texto("kept");
  c.Encripta(Texto("abc"), d);
  EXPECT_EQ(Cadena(d), "kept");
  EXPECT_FALSE(c.Desencripta(Texto("abc"), d));
  EXPECT_EQ(Cadena(d), "kept");
  // The other ciphers have no digest.
  TCryptQOR c23("crypt23");
  EXPECT_EQ(c23.Resumen(Texto("abc"), d), 0);
  EXPECT_EQ(Cadena(d), "kept");
}

TEST(CryptRC5, PublishedTestVectors) {
  // RC5-32/12/16: each plaintext is the previous ciphertext.
  const char* casos[][3] = {
      {"00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
      {"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
      {"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
      {"DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
      {"5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"},
  };
  // Encripta_Bloque and Desencripta_Bloque work in place on one block of 8 bytes, with no
  // chaining, which is why these vectors apply to them directly.
  for (const auto& c : casos) {
    const std::vector<uint8_t> clave = Bytes(c[0]), claro = Bytes(c[1]), cifrado = Bytes(c[2]);
    TCryptRC5 rc5(clave.data(), 16, 12);
    std::vector<uint8_t> b = claro;
    rc5.Encripta_Bloque(b.data());
    EXPECT_EQ(b, cifrado) << c[0];
    rc5.Desencripta_Bloque(b.data());
    EXPECT_EQ(b, claro) << c[0];
  }
}

TEST(CryptRC5, ChainingMatchesCbcWithTheKeyDigestAsVector) {
  // Every key length: the chaining must be standard CBC whose initial vector is the
  // first 8 bytes of MD5 of the key, and deciphering must invert it.
  std::vector<uint8_t> claro(64);
  for (size_t i = 0; i < claro.size(); ++i) claro[i] = uint8_t(i * 29 + 3);
  for (int b = 0; b <= 255; ++b) {
    // One byte longer than the key, so that data() points to real storage even for the key of
    // length 0.
    std::vector<uint8_t> clave(size_t(b) + 1);
    for (int i = 0; i < b; ++i) clave[size_t(i)] = uint8_t(i * 7 + b);
    uint8_t iv[16];
    CryptoPP::Weak::MD5().CalculateDigest(iv, clave.data(), size_t(b));
    CryptoPP::CBC_Mode<CryptoPP::RC5>::Encryption ref;
    ref.SetKey(clave.data(), size_t(b),
               CryptoPP::MakeParameters(CryptoPP::Name::Rounds(), 12)(CryptoPP::Name::IV(),
                                                                     CryptoPP::ConstByteArrayParameter(static_cast<const CryptoPP::byte*>(iv), size_t(8))));
    std::vector<uint8_t> esperado(claro.size());
    ref.ProcessData(esperado.data(), claro.data(), claro.size());

    // One object does both directions: deciphering right after enciphering only gives the plain
    // text back if each call starts the chain again from the initial vector.
    TCryptRC5 rc5(clave.data(), b, 12);
    std::vector<uint8_t> buf = claro;
    ASSERT_TRUE(rc5.Encripta(buf.data(), int(buf.size())));
    ASSERT_EQ(buf, esperado) << "key of " << b << " bytes";
    ASSERT_TRUE(rc5.Desencripta(buf.data(), int(buf.size())));
    ASSERT_EQ(buf, claro) << "key of " << b << " bytes";
  }
}

TEST(CryptRC5, LengthsThatAreNotWholeBlocksAreRefused) {
  // The array also holds a terminator; the length 10 passed below leaves it out of the key.
  const uint8_t clave[] = "secret key";
  TCryptRC5 rc5(clave, 10, 12);
  std::vector<uint8_t> buf(16, 0x5A);
  const std::vector<uint8_t> antes = buf;
  // None is a multiple of 8. A refused call must leave the buffer as it was, without enciphering
  // the whole blocks that would fit: 12 holds one block and a half.
  for (int n : {12, 1, 7, 9, 15}) {
    EXPECT_FALSE(rc5.Encripta(buf.data(), n)) << n;
    EXPECT_FALSE(rc5.Desencripta(buf.data(), n)) << n;
    EXPECT_EQ(buf, antes);
  }
  EXPECT_TRUE(rc5.Encripta(buf.data(), 0));
  EXPECT_TRUE(rc5.Desencripta(buf.data(), 0));
  // With no bytes to process the pointer is not needed, so null is accepted.
  EXPECT_TRUE(rc5.Encripta(nullptr, 0));
  EXPECT_EQ(buf, antes);
}

TEST(CryptRC5, ChainingAndInitialVector) {
  const uint8_t clave[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<uint8_t> buf(24, 'A');  // three equal blocks
  TCryptRC5 rc5(clave, 16, 12);
  ASSERT_TRUE(rc5.Encripta(buf.data(), 24));
  // Equal plain blocks must give different cipher blocks, which only chaining achieves.
  EXPECT_NE(std::memcmp(buf.data(), buf.data() + 8, 8), 0);
  EXPECT_NE(std::memcmp(buf.data() + 8, buf.data() + 16, 8), 0);

  // A key one byte different: the first block differs through the initial vector as
  // well as through the cipher, so it no longer deciphers to the plain block.
  uint8_t otra[16];
  std::memcpy(otra, clave, 16);
  otra[15] ^= 1;
  std::vector<uint8_t> copia = buf;
  TCryptRC5 mal(otra, 16, 12);
  // True means only that the length was acceptable: a wrong key goes unnoticed and yields other
  // bytes.
  ASSERT_TRUE(mal.Desencripta(copia.data(), 24));
  EXPECT_NE(std::memcmp(copia.data(), "AAAAAAAA", 8), 0);

  copia = buf;
  TCryptRC5 bien(clave, 16, 12);
  ASSERT_TRUE(bien.Desencripta(copia.data(), 24));
  EXPECT_EQ(std::string(copia.begin(), copia.end()), std::string(24, 'A'));
}

// A key has 0 to 255 bytes and there is at least one round; the constructor throws outside that.
// The vector really holds 256 bytes, so the first case fails for its length and not for its
// pointer.
TEST(CryptRC5, KeyAndRoundLimits) {
  std::vector<uint8_t> clave(256, 1);
  EXPECT_THROW(TCryptRC5(clave.data(), 256, 12), std::invalid_argument);
  EXPECT_THROW(TCryptRC5(clave.data(), -1, 12), std::invalid_argument);
  EXPECT_THROW(TCryptRC5(clave.data(), 16, 0), std::invalid_argument);
  EXPECT_NO_THROW(TCryptRC5(nullptr, 0, 12));
}
