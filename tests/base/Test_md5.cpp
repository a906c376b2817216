/*
 * Checks MD5 digests made in one call and piece by piece, against the known digests of the
 * standard test texts and against Crypto++ on pseudo-random data. The piecewise path is a context
 * that is started, fed and then finished, in that order. Finishing writes the 16 digest bytes and
 * leaves the context zeroed.
 */
#include "Md5_qor.h"

#include <gtest/gtest.h>

// Must come before the include: Crypto++ keeps MD5 in its Weak namespace and complains when the
// header is used without this.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint8_t* p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

std::string Digest(const std::string& s) {
  uint8_t out[16];
  MD5_Calcula(s.data(), int(s.size()), out);
  return Hex(out, 16);
}

}  // namespace

TEST(Md5, RfcTestSuite) {
  struct Caso {
    const char* texto;
    const char* hex;
  };
  const Caso casos[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Digest(c.texto), c.hex) << '"' << c.texto << '"';
    uint8_t out[16];
    MD5_Calcula(c.texto, -1, out);  // as a NUL-terminated text
    EXPECT_EQ(Hex(out, 16), c.hex) << '"' << c.texto << '"';
  }
  uint8_t out[16];
  // A null pointer with length -1 counts as an empty text.
  MD5_Calcula(nullptr, -1, out);
  EXPECT_EQ(Hex(out, 16), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(Md5, PaddingBoundariesMatchReference) {
  std::mt19937 gen(7);
  // Padding adds one byte and an 8-byte length: 55 + 1 + 8 = 64 fills one block, while 56 needs a
  // second. 119 and 120 repeat that edge one block later.
  for (size_t n : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u, 65536u}) {
    std::string datos(n, '\0');
    for (char& c : datos) c = char(gen());
    uint8_t ref[16];
    CryptoPP::Weak::MD5().CalculateDigest(ref, reinterpret_cast<const CryptoPP::byte*>(datos.data()), n);
    EXPECT_EQ(Digest(datos), Hex(ref, 16)) << n << " bytes";
  }
}

TEST(Md5, PiecesOfAnySizeGiveTheOneCallDigest) {
  std::string datos(300, '\0');
  for (size_t i = 0; i < datos.size(); ++i) datos[i] = char(i * 37 + 11);
  const std::string entero = Digest(datos);
  // Each list adds up to 300. The pieces fill a block exactly, cross its end, or are empty, which
  // must change nothing.
  const std::vector<std::vector<unsigned>> troceos = {
      {0, 64, 0, 64, 172}, {1, 63, 64, 1, 171}, {55, 1, 8, 236}, {300}, {0, 300, 0}, {63, 65, 64, 108}};
  for (const auto& trozos : troceos) {
    TContextoMD5 ctx;
    MD5_Inicia(ctx);
    size_t pos = 0;
    for (unsigned t : trozos) {
      MD5_Anade(ctx, datos.data() + pos, t);
      pos += t;
    }
    ASSERT_EQ(pos, datos.size());
    uint8_t out[16];
    MD5_Termina(ctx, out);
    EXPECT_EQ(Hex(out, 16), entero);
  }
}

TEST(Md5, TerminaWipesTheContext) {
  TContextoMD5 ctx;
  MD5_Inicia(ctx);
  MD5_Anade(ctx, "some secret text", 16);
  uint8_t out[16];
  MD5_Termina(ctx, out);
  TContextoMD5 cero;
  // memset also clears padding bytes, so the whole context can be compared byte by byte.
  std::memset(&cero, 0, sizeof cero);
  EXPECT_EQ(std::memcmp(&ctx, &cero, sizeof ctx), 0);
}

TEST(Md5, CountCarriesIntoTheHighWord) {
  // A context that has seen 2^32 - 8 bytes: the next 16 must carry into the high
  // word, and the bit length written by the padding must use it.
  TContextoMD5 ctx{};
  MD5_Inicia(ctx);
  // 0xFFFFFFF8 + 16 = 0x100000008: the low word keeps 8 and 1 goes to the high word.
  ctx.cuenta[0] = 0xFFFFFFF8u;
  MD5_Anade(ctx, "0123456789abcdef", 16);
  EXPECT_EQ(ctx.cuenta[0], 8u);
  EXPECT_EQ(ctx.cuenta[1], 1u);
}
