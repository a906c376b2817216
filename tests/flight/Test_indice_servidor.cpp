// The track server's index file: hand-made files of versions 0 to 2, nested
// levels, and damaged ones (cut short, nested without end, later versions).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Indice_servidor.h"
#include "Test_util.h"

namespace {

// Bytes of the file, item by item.
struct Bytes {
  std::string b;
  // Four bytes, lowest first. The cast to unsigned gives negative numbers their two's complement
  // bytes: -5 becomes FB FF FF FF.
  Bytes& I(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  // A two-byte length, low byte first, then the text and a zero byte that the length does not
  // count: "k" becomes 01 00 6B 00.
  Bytes& S(const std::string& t) {
    b.push_back(char(t.size() & 0xFF));
    b.push_back(char(t.size() >> 8));
    b += t;
    b.push_back('\0');
    return *this;
  }
  Bytes& B(bool v) {
    b.push_back(v ? 1 : 0);
    return *this;
  }
  Bytes& T(int a, int m, int d, int h, int mi, float s) {
    char r[28] = {};
    const int32_t c[5] = {d, m, a, h, mi};
    std::memcpy(r + 4, c, 20);
    std::memcpy(r + 24, &s, 4);
    b.append(r, 28);
    return *this;
  }
};

struct Entrada {
  std::string clave, texto;
  bool oculto = false;
  // Not owned: the vector pointed at must outlive the entry. Null means no sub-level, and
  // nombres_sub is then not written.
  const std::vector<Entrada>* sub = nullptr;
  std::vector<std::string> nombres_sub;
};

// Writes one level: the count of names, the names, the count of entries, the entries. The position
// k, from 1, gives each entry its own numbers: the second gets 2, -2, 102, 202 and day 2. As k is
// also the day of the month, a level should stay under 32 entries.
void Nivel(Bytes& f, int version, const std::vector<std::string>& nombres, const std::vector<Entrada>& entradas) {
  f.I(int32_t(nombres.size()));
  for (const auto& n : nombres) f.S(n);
  f.I(int32_t(entradas.size()));
  int k = 0;
  for (const Entrada& e : entradas) {
    ++k;
    f.S(e.clave).S(e.texto).I(k).I(-k).T(2024, 5, k, 10, 30, 15.5f).S("t2-" + e.texto).I(100 + k).I(200 + k);
    // Versions 0 and 1 have no byte for this, so the flag of a hidden entry is lost when written
    // in those versions.
    if (version == 2) f.B(e.oculto);
    f.B(e.sub != nullptr);
    // A sub-level stands directly after its entry's flag, before the next sibling, so the file is
    // ordered depth first.
    if (e.sub) Nivel(f, version, e.nombres_sub, *e.sub);
  }
}

std::string Fichero(int version, const std::vector<std::string>& nombres, const std::vector<Entrada>& entradas) {
  Bytes f;
  f.I(version);
  Nivel(f, version, nombres, entradas);
  return f.b;
}

class IndiceServidor : public ::testing::Test {
 protected:
  // Each call overwrites the same file, so it has to be read before the next one is written.
  std::string Escribe(const std::string& bytes) {
    const std::string f = dir_.File("index.bin");
    test::Write_File(f, bytes);
    return f;
  }
  test::Temp_Dir dir_;
};

// A tree three levels deep: 2011 > (July > flight, hidden flight), 2012.
const std::vector<Entrada> kVuelos = {{"f-1", "Flight 1", false}, {"f-2", "Flight 2", true}};
const std::vector<Entrada> kMeses = {{"", "July", false, &kVuelos, {"Pilots"}}};
const std::vector<Entrada> kAnyos = {{"", "2011", false, &kMeses, {"Months", "Meses"}}, {"y-12", "2012", true}};

TEST_F(IndiceServidor, VersionsZeroToTwoReadTheTreeTheyHold) {
  for (int version : {0, 1, 2}) {
    SCOPED_TRACE(version);
    TIndexTrailhub raiz;
    DString error;
    ASSERT_TRUE(raiz.Lee(Escribe(Fichero(version, {"Years", "Anys", "Ans"}, kAnyos)).c_str(), error)) << error.Texto();
    ASSERT_EQ(raiz.Num_Elems(), 2);
    ASSERT_EQ(raiz.Nombres.Num_Elems(), 3);
    const TElemIndexTrailhub& y = raiz.Elem(0);
    DString t;
    y.Texto(t);
    EXPECT_STREQ(t.Texto(), "2011");
    EXPECT_TRUE(y.Clave.Es_Vacia());
    // The parent is the level object that holds the entry, not the entry one level up.
    EXPECT_EQ(y.Padre, &raiz);
    EXPECT_EQ(y.Numero1, 1);
    EXPECT_EQ(y.Numero2, -1);
    EXPECT_EQ(y.Numero3, 101);
    EXPECT_EQ(y.Numero4, 201);
    EXPECT_STREQ(y.Texto2.Texto(), "t2-2011");
    EXPECT_EQ(y.Fecha.Anyo, 2024);
    EXPECT_EQ(y.Fecha.Mes, 5);
    EXPECT_EQ(y.Fecha.Dia, 1);
    EXPECT_FLOAT_EQ(y.Fecha.Segundo, 15.5f);
    ASSERT_NE(y.Subnivel, nullptr);
    EXPECT_EQ(raiz.Elem(1).Subnivel, nullptr);
    EXPECT_STREQ(raiz.Elem(1).Clave.Texto(), "y-12");
    const TIndexTrailhub& meses = *y.Subnivel;
    ASSERT_EQ(meses.Num_Elems(), 1);
    ASSERT_EQ(meses.Nombres.Num_Elems(), 2);
    ASSERT_NE(meses.Elem_Const(0).Subnivel, nullptr);
    const TIndexTrailhub& vuelos = *meses.Elem_Const(0).Subnivel;
    ASSERT_EQ(vuelos.Num_Elems(), 2);
    EXPECT_EQ(vuelos.Elem_Const(1).Padre, &vuelos);
    EXPECT_STREQ(vuelos.Elem_Const(1).Clave.Texto(), "f-2");
    EXPECT_EQ(vuelos.Elem_Const(0).Subnivel, nullptr);
    // Hidden entries exist only from version 2 on.
    EXPECT_FALSE(vuelos.Elem_Const(0).Oculto);
    EXPECT_EQ(vuelos.Elem_Const(1).Oculto, version == 2);
    EXPECT_EQ(raiz.Elem(1).Oculto, version == 2);
  }
}

TEST_F(IndiceServidor, AMissingNameGivesTheFirstOne) {
  TIndexTrailhub raiz;
  ASSERT_TRUE(raiz.Lee(Escribe(Fichero(1, {"Years", "Anys", "Ans"}, {})).c_str()));
  DString n;
  ASSERT_TRUE(raiz.Nombre(2, n));
  EXPECT_STREQ(n.Texto(), "Ans");
  // An index past the end or below zero falls back to the first name. Only a level without names
  // returns false, and it leaves the caller's text as it was.
  ASSERT_TRUE(raiz.Nombre(5, n));
  EXPECT_STREQ(n.Texto(), "Years");
  ASSERT_TRUE(raiz.Nombre(-1, n));
  EXPECT_STREQ(n.Texto(), "Years");
  TIndexTrailhub sin;
  ASSERT_TRUE(sin.Lee(Escribe(Fichero(1, {}, {})).c_str()));
  n = "kept";
  EXPECT_FALSE(sin.Nombre(0, n));
  EXPECT_STREQ(n.Texto(), "kept");
}

TEST_F(IndiceServidor, LaterVersionsAndMissingFilesAreRefused) {
  TIndexTrailhub raiz;
  DString error;
  EXPECT_FALSE(raiz.Lee(Escribe(Fichero(3, {"Years"}, kAnyos)).c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("version 3"), std::string::npos) << error.Texto();
  EXPECT_EQ(raiz.Num_Elems(), 0);
  EXPECT_EQ(raiz.Nombres.Num_Elems(), 0);
  EXPECT_FALSE(raiz.Lee(Escribe(Fichero(-1, {}, {})).c_str(), error));
  error.Vacia();
  EXPECT_FALSE(raiz.Lee(dir_.File("none.bin").c_str(), error));
  EXPECT_FALSE(error.Es_Vacia());
}

TEST_F(IndiceServidor, EveryCutShortFileFailsWithATextAndLeavesNothing) {
  const std::string entero = Fichero(2, {"Years", "Anys"}, kAnyos);
  // Tries each length from 0 to one byte short of the whole, so the cut falls inside every kind of
  // item, including the last flag.
  for (size_t n = 0; n < entero.size(); ++n) {
    TIndexTrailhub raiz;
    DString error;
    ASSERT_FALSE(raiz.Lee(Escribe(entero.substr(0, n)).c_str(), error)) << n;
    EXPECT_FALSE(error.Es_Vacia()) << n;
    EXPECT_EQ(raiz.Num_Elems(), 0) << n;
  }
  // Counts that promise more than the file holds.
  Bytes enorme;
  // Version 1, no names and 2147483647 entries, in a file of 12 bytes.
  enorme.I(1).I(0).I(0x7FFFFFFF);
  TIndexTrailhub raiz;
  DString error;
  EXPECT_FALSE(raiz.Lee(Escribe(enorme.b).c_str(), error));
  Bytes negativo;
  negativo.I(1).I(-5).I(0);
  EXPECT_FALSE(raiz.Lee(Escribe(negativo.b).c_str(), error));
}

TEST_F(IndiceServidor, NestingIsCappedAt32Levels) {
  // Levels each holding one entry with a sub-level, then an empty level.
  auto anidado = [](int niveles) {
    Bytes f;
    f.I(1);
    // Writes niveles - 1 entries, each opening the next level, and the empty level after the loop
    // closes the chain: anidado(32) holds 31 entries. Version 1 has no hidden byte, so the
    // sub-level flag follows the numbers directly.
    for (int i = 1; i < niveles; ++i)
      f.I(0).I(1).S("k").S("level").I(0).I(0).T(2020, 1, 1, 0, 0, 0).S("").I(0).I(0).B(true);
    f.I(0).I(0);
    return f.b;
  };
  TIndexTrailhub raiz;
  DString error;
  ASSERT_TRUE(raiz.Lee(Escribe(anidado(32)).c_str(), error)) << error.Texto();
  // Starts at 1 for the root and adds one for each entry followed: 31 steps give 32.
  int profundidad = 1;
  for (const TIndexTrailhub* n = &raiz; n->Num_Elems() > 0; n = n->Elem_Const(0).Subnivel) ++profundidad;
  EXPECT_EQ(profundidad, 32);
  EXPECT_FALSE(raiz.Lee(Escribe(anidado(33)).c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("deep"), std::string::npos) << error.Texto();
  // The same object held 32 levels from the read before; a failed read must clear those too.
  EXPECT_EQ(raiz.Num_Elems(), 0);
}

}  // namespace
