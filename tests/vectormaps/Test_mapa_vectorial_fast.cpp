// Fast vector maps: cell blocks and MPVF files written here byte by byte from
// their layouts (independently of the writer) and read back, the cell cache,
// the level choice, road geometry across cells and the builder's plan, cells
// and file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                        void (*)(const volatile void*));
#endif
#include "Charts.h"
#include "Cjto_polilineas.h"
#include "Valor_campo.h"
#include "Crypt_qor.h"
#include "Crea_mpvf.h"
#include "Datums_util.h"
#include "Fichero_qor_datos.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Indice_prueba.h"
#include "Mapa_vectorial_fast.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Punt_utm.h"
#include "Test_util.h"

namespace {

void Utm31(TProyeccion& p) {
  p.Asigna_Tipo(0);
  p.Asigna_Zona(TZonaUTM(31, 'T'));
}

bool Existe(const std::string& f) {
  struct stat st;
  return ::stat(f.c_str(), &st) == 0;
}

// Little-endian bytes, as the file class writes them.
struct BytesMPVF {
  std::string b;
  template <class T>
  BytesMPVF& v(T x) {
    b.append(reinterpret_cast<const char*>(&x), sizeof(T));
    return *this;
  }
  BytesMPVF& i8(int x) { return v<uint8_t>(uint8_t(x)); }
  BytesMPVF& i16(int x) { return v<int16_t>(int16_t(x)); }
  BytesMPVF& i32(int32_t x) { return v<int32_t>(x); }
  BytesMPVF& i64(int64_t x) { return v<int64_t>(x); }
  BytesMPVF& f32(float x) { return v<float>(x); }
  BytesMPVF& f64(double x) { return v<double>(x); }
  BytesMPVF& str(const std::string& s) {
    i16(int(s.size()));
    b += s;
    return i8(0);
  }
  BytesMPVF& raw(const std::string& s) {
    b += s;
    return *this;
  }
  size_t size() const { return b.size(); }
  void patch64(size_t at, int64_t x) { std::memcpy(&b[at], &x, 8); }
};

bool Lee_Bloque(TDibVect& d, const std::string& bytes, int modo, int16_t version, const std::string& clave = "") {
  std::vector<char> copia(bytes.begin(), bytes.end());
  TFicheroQORdatos f(MODO_LEER | MODO_BINARIO, copia.data(), int32_t(copia.size()));
  return d.Lee(f, modo, clave.empty() ? nullptr : reinterpret_cast<const uint8_t*>(clave.data()), int(clave.size()),
               nullptr, version);
}

std::string Graba_Bloque(TDibVect& d, int modo, const std::string& clave = "") {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 64);
  EXPECT_TRUE(d.Graba(f, modo, clave.empty() ? nullptr : reinterpret_cast<const uint8_t*>(clave.data()),
                      int(clave.size()), 9));
  return std::string(f.Datos(), size_t(f.Tamano()));
}

// A packed point of version 9.
void Punto9(BytesMPVF& o, int X, int Y) {
  const uint32_t w = uint32_t(X) + uint32_t(Y) * 4096u;
  o.i8(w & 0xFF).i8((w >> 8) & 0xFF).i8((w >> 16) & 0xFF);
}

// A version-9 record: id, arrows, kind; layer id and count.
void Registro9(BytesMPVF& o, int32_t id, bool flechas, int tipo, int capa, int n) {
  o.v<uint32_t>((uint32_t(id) & 0xFFFFFFu) | (flechas ? 1u << 24 : 0u) | (uint32_t(tipo) << 25));
  const uint32_t v = uint32_t(capa) | (uint32_t(n) << 14);
  o.i8(v & 0xFF).i8((v >> 8) & 0xFF).i8((v >> 16) & 0xFF);
}

// ---------------------------------------------------------------------------
TEST(DibVect, Version9BlockReadFieldByField) {
  BytesMPVF o;
  o.i8(1).f32(1000).f32(2000).f32(1409.1f).f32(2409.1f);  // x0 y0 x1 y1: a box 409.1 wide
  o.i32(4);
  Punto9(o, 2, 2);
  Punto9(o, 4093, 4093);
  Punto9(o, 2047, 2);
  Punto9(o, 2, 4093);
  o.i32(2);
  Registro9(o, 7, true, 1, 12, 2);
  Registro9(o, -1, false, 3, 13, 2);
  o.i32(6).raw(std::string("Road\0\0", 6));  // a pool that v9 records never name
  o.i32(1).f32(1100).f32(2100).str("Peak").i32(12);
  TDibVect d;
  ASSERT_TRUE(Lee_Bloque(d, o.b, 0, 9));
  ASSERT_EQ(d.Num_Puntos(), 4);
  EXPECT_FLOAT_EQ(d.Px(0), 1000);
  EXPECT_FLOAT_EQ(d.Py(0), 2000);
  EXPECT_FLOAT_EQ(d.Px(1), 1409.1f);
  EXPECT_FLOAT_EQ(d.Py(1), 2409.1f);
  EXPECT_NEAR(d.Px(2), 1000 + 2045 * 409.1 / 4091, 1e-3);
  ASSERT_EQ(d.Num_Polilineas(), 2);
  const TPolilineaFast& a = d.Polilineas[0];
  const TPolilineaFast& b = d.Polilineas[1];
  EXPECT_EQ(a.Id(), 7);
  EXPECT_TRUE(a.Flechas());
  EXPECT_EQ(a.Tipo(), 1);
  EXPECT_EQ(a.Id_Capa(), 12);
  EXPECT_EQ(a.Primer_Punto, 0);
  EXPECT_EQ(b.Primer_Punto, 2);  // the running sum of the counts
  EXPECT_EQ(b.Id(), -1);
  EXPECT_TRUE(b.Es_Area());
  EXPECT_EQ(d.Nombre_Polilinea(0), nullptr);
  EXPECT_EQ(d.Pool_Nombres.size(), 6u);
  ASSERT_EQ(d.Labels.size(), 1u);
  EXPECT_STREQ(d.Labels[0].Texto.Texto(), "Peak");
  EXPECT_EQ(d.Labels[0].Id_Capa, 12);
  EXPECT_FLOAT_EQ(d.Tolerancia_Borde, float(409.1f * 0.00025));
  // Edges: the first line runs from the south-west to the north-east corner.
  EXPECT_EQ(d.Bordes_Polilinea(0), 8 | 1 | 4 | 2);
}

TEST(DibVect, EmptyCellIsOneZeroByte) {
  TDibVect d;
  const std::string b = Graba_Bloque(d, 0);
  EXPECT_EQ(b, std::string(1, '\0'));
  TDibVect r;
  r.Puntos = {1, 2};
  ASSERT_TRUE(Lee_Bloque(r, b, 0, 9));
  EXPECT_EQ(r.Num_Puntos(), 0);
  EXPECT_EQ(r.Num_Polilineas(), 0);
  // Nothing is written below version 9.
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 64);
  EXPECT_FALSE(d.Graba_Datos(f, 8));
  EXPECT_EQ(f.Tamano(), 0);
}

TEST(DibVect, PackingClampsAndDegenerateSpans) {
  struct Caso {
    double v, x0, x1;
    int q;
  } casos[] = {
      {0, 0, 100, 2},     {100, 0, 100, 4093}, {-5, 0, 100, 2},  {105, 0, 100, 4093},
      {50, 0, 100, 2048}, {7, 7, 7, 2},       {0.0001, 0, 100, 2},
  };
  for (const Caso& c : casos) EXPECT_EQ(dib_vect::Empaqueta(c.v, c.x0, c.x1), c.q) << c.v;
  EXPECT_EQ(dib_vect::Desempaqueta(2047, 7, 7), 0.0);
  EXPECT_DOUBLE_EQ(dib_vect::Desempaqueta(4093, 0, 100), 100.0);
  // A point just below the low end rounds up to 2.1 and then truncates to 2.
  EXPECT_EQ(dib_vect::Empaqueta(-0.01, 0, 100), 2);
}

TEST(DibVect, SizeWordsOfCompressedAndEncipheredBlocks) {
  // Find a cell whose compressed content takes exactly 16 bytes (zlib decides).
  for (int n = 1; n < 6; ++n)
    for (int ch = 1; ch < 256; ++ch) {
      if (ch == 0xAC) continue;
      TDibVect d;
      d.Texto_Nombres.assign(size_t(n), char(ch));
      TFicheroQORdatos plano(MODO_ESCRIBIR | MODO_BINARIO, 64);
      ASSERT_TRUE(d.Graba_Datos(plano, 9));
      uLongf c = compressBound(uLong(plano.Tamano()));
      std::vector<Bytef> z(c);
      ASSERT_EQ(compress(z.data(), &c, reinterpret_cast<const Bytef*>(plano.Datos()), uLong(plano.Tamano())), Z_OK);
      if (c != 16) continue;
      const std::string sin = Graba_Bloque(d, 1);
      int32_t w1, w2;
      std::memcpy(&w1, sin.data(), 4);
      std::memcpy(&w2, sin.data() + 4, 4);
      EXPECT_EQ(w1, 6792);
      EXPECT_EQ(w2, 6824 - 2 * plano.Tamano());
      EXPECT_EQ(sin.size(), 8u + 16u);
      const std::string con = Graba_Bloque(d, 1, "llave");
      std::memcpy(&w1, con.data(), 4);
      EXPECT_EQ(w1, 6776);
      EXPECT_EQ(con.size(), 8u + 24u);
      TDibVect r;
      ASSERT_TRUE(Lee_Bloque(r, con, 1, 9, "llave"));
      EXPECT_EQ(r.Pool_Nombres.size(), size_t(n + 1));
      EXPECT_FALSE(Lee_Bloque(r, con, 1, 9, "otra"));
      ASSERT_TRUE(Lee_Bloque(r, sin, 1, 9));
      EXPECT_EQ(r.Pool_Nombres[0], char(ch));
      // A ciphertext that is not a whole number of blocks is refused.
      std::string corto = con;
      const int32_t w = 6824 - 2 * 23;
      std::memcpy(&corto[0], &w, 4);
      EXPECT_FALSE(Lee_Bloque(r, corto, 1, 9, "llave"));
      return;
    }
  FAIL() << "no cell compressed to 16 bytes";
}

#if defined(__SANITIZE_ADDRESS__)
// The largest single allocation while watched.
std::atomic<bool> vigila_malloc{false};
std::atomic<size_t> mayor_malloc{0};
void Mira_Malloc(const volatile void*, size_t n) {
  if (!vigila_malloc) return;
  size_t m = mayor_malloc;
  while (n > m && !mayor_malloc.compare_exchange_weak(m, n)) {
  }
}
void Mira_Free(const volatile void*) {}
#endif

// Damaged size words: a word near INT32_MIN gives its size without
// overflowing; an uncompressed size that deflate could never give from the
// stored bytes is refused before anything of that size is allocated.
TEST(DibVect, DamagedSizeWordsAreRefusedBeforeAllocating) {
  const struct {
    int32_t palabra, tamano;
  } palabras[] = {{6824, 0},       {6825, -1},          {6792, 16},
                  {INT32_MIN, 1073745236}, {INT32_MIN + 1, 1073745235}, {-6824, 6824}};
  for (const auto& p : palabras) EXPECT_EQ(dib_vect::Tamanyo_De_Palabra(p.palabra), p.tamano) << p.palabra;

  TDibVect d;
  d.Texto_Nombres = "Main street";
  const std::string bueno = Graba_Bloque(d, 1);
  int32_t c;
  std::memcpy(&c, bueno.data(), 4);
  c = dib_vect::Tamanyo_De_Palabra(c);
#if defined(__SANITIZE_ADDRESS__)
  static const bool instalado = __sanitizer_install_malloc_and_free_hooks(Mira_Malloc, Mira_Free) != 0;
  ASSERT_TRUE(instalado);
#endif
  const struct {
    int64_t u;
    bool leido;
  } casos[] = {{1073745236, false}, {int64_t(c) * 1032 + 66, false}, {-1, true}};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.u);
    std::string b = bueno;
    if (k.u >= 0) {
      const int32_t w = int32_t(6824 - 2 * k.u);
      std::memcpy(&b[4], &w, 4);
    }
#if defined(__SANITIZE_ADDRESS__)
    mayor_malloc = 0;
    vigila_malloc = true;
#endif
    TDibVect r;
    EXPECT_EQ(Lee_Bloque(r, b, 1, 9), k.leido);
#if defined(__SANITIZE_ADDRESS__)
    vigila_malloc = false;
    EXPECT_LT(mayor_malloc.load(), size_t(1) << 20);
#endif
  }
}

TEST(DibVect, OlderContentVersionsAndRefusals) {
  // Version 4: own int16 version, float64 box, float pairs, 33-byte records.
  BytesMPVF o;
  o.i16(4).f64(0).f64(0).f64(10).f64(10);
  o.i32(3).f32(1).f32(1).f32(2).f32(2).f32(3).f32(1);
  o.i32(1);
  std::string r(33, '\0');
  r[0] = 0;   // first point 0
  r[4] = 3;   // 3 points
  r[16] = 5;  // id 5
  r[20] = 1;  // name offset 1
  r[24] = 9;  // layer 9
  r[29] = 1;  // line
  o.raw(r);
  o.i32(6).raw(std::string("\0Main\0", 6));
  o.i32(1).f32(5).f32(5).str("x");  // before version 7 no layer id
  TDibVect d;
  ASSERT_TRUE(Lee_Bloque(d, o.b, 0, 0));
  ASSERT_EQ(d.Num_Polilineas(), 1);
  EXPECT_EQ(d.Polilineas[0].Id(), 5);
  EXPECT_EQ(d.Polilineas[0].Id_Capa(), 9);
  EXPECT_EQ(d.Polilineas[0].Num_Puntos(), 3);
  EXPECT_STREQ(d.Nombre_Polilinea(0), "Main");
  EXPECT_EQ(d.Labels[0].Id_Capa, 0);
  EXPECT_DOUBLE_EQ(d.X1, 10);

  // Refused: content version 3 and 10; a run beyond the coordinates; counts
  // larger than the block.
  for (int v : {3, 10}) {
    BytesMPVF m;
    m.i16(v).f64(0).f64(0).f64(1).f64(1).i32(0).i32(0).i32(0).i32(0);
    EXPECT_FALSE(Lee_Bloque(d, m.b, 0, 0)) << v;
  }
  BytesMPVF m;
  m.i8(1).f32(0).f32(0).f32(1).f32(1).i32(1);
  Punto9(m, 2, 2);
  m.i32(1);
  Registro9(m, 1, false, 1, 0, 5);  // five points of one
  m.i32(0).i32(0);
  EXPECT_FALSE(Lee_Bloque(d, m.b, 0, 9));
  BytesMPVF g;
  g.i8(1).f32(0).f32(0).f32(1).f32(1).i32(100000000);
  EXPECT_FALSE(Lee_Bloque(d, g.b, 0, 9));
  EXPECT_FALSE(Lee_Bloque(d, std::string(1, '\1'), 2, 9));  // no storage mode 2
}

TEST(DibVect, NearestLineSkipsAreasAndNegativeIds) {
  TDibVect d;
  d.X1 = d.Y1 = 1000;
  d.Puntos = {0, 0, 100, 0, 0, 50, 100, 50, 0, 60, 100, 60};
  d.Polilineas.resize(3);
  for (int i = 0; i < 3; ++i) {
    TPolilineaFast& p = d.Polilineas[size_t(i)];
    p.Pon_Num_Puntos(2);
    p.Primer_Punto = 2 * i;
    p.Pon_Id(i);
    p.X_Min = 0, p.X_Max = 100, p.Y_Min = p.Y_Max = d.Puntos[size_t(4 * i + 1)];
  }
  d.Polilineas[0].Pon_Id(-1);
  d.Polilineas[1].Pon_Tipo(3);
  int i = -1;
  double v = -1;
  d.Busca_Polilinea_Cercana(95, 55, i, v);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(v, 1);
  d.Busca_Polilinea_Cercana(95, 55, i, v);
  EXPECT_EQ(i, -1);
}

// ---------------------------------------------------------------------------
// MPVF files written field by field.

class MPVF : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    Pon_Indice_Datum_Configurado(test::Indice("WGS 84"));
    Cache_Celdas_MPVF().Vacia();
  }
  test::Temp_Dir dir;
  std::string Escribe(const std::string& nombre, const std::string& bytes) {
    const std::string f = dir.File(nombre);
    test::Write_File(f, bytes);
    return f;
  }
  static std::string Texto_Proyeccion() {
    TProyeccion p;
    Utm31(p);
    DString t;
    p.Escribe_Texto(t);
    return t.Texto();
  }
  // Fields 1 to 9 (and 10 from version 11).
  static BytesMPVF Cabecera(int version) {
    BytesMPVF o;
    o.i32(version).str(Lista_Datums.Nombre_Datum(test::Indice("WGS 84")).Texto());
    o.f64(2.9).f64(40.0).f64(0).f64(3.1).f64(40.2).f64(0);
    o.str(Texto_Proyeccion());
    o.f64(0).f64(0).f64(3000).f64(2000);  // left bottom right top
    if (version >= 11) o.f64(4.5);
    return o;
  }
  // A level of nx x ny cells; cell blocks from `bloque(c, r)`.
  template <class F>
  static void Nivel(BytesMPVF& o, size_t entrada, int nx, int ny, double umbral, F bloque) {
    o.patch64(entrada, int64_t(o.size()));
    o.i32(nx).i32(ny).f64(umbral);
    const size_t tabla = o.size();
    for (int i = 0; i < nx * ny; ++i) o.i64(0);
    for (int r = 0; r < ny; ++r)
      for (int c = 0; c < nx; ++c) {
        o.patch64(tabla + 8 * size_t(c + r * nx), int64_t(o.size()));
        o.raw(bloque(c, r));
      }
  }
};

TEST_F(MPVF, VersionWordsAndLevelCount) {
  TMapaVectorialFast m(nullptr);
  DString e;
  const std::string v3 = Escribe("v3.mpvf", Cabecera(3).b);
  EXPECT_FALSE(m.Lee_Fichero(v3.c_str(), e, false));
  EXPECT_EQ(std::string(e.Texto()), "Old version mpvf file " + v3 + ": version 3, older than 4");
  TMapaVectorialFast m14(nullptr);
  const std::string v14 = Escribe("v14.mpvf", Cabecera(14).b);
  EXPECT_FALSE(m14.Lee_Fichero(v14.c_str(), e, false));
  EXPECT_EQ(std::string(e.Texto()), "f1  (14,13) " + v14 + ": version 14, newer than 13");
}

// Every other refusal of the reader names the file and what is wrong after
// its own words: versions out of range, a header cut short at each of its
// fields, an unknown datum, a projection that does not read, routing and
// place-index sections whose size words lie or whose contents do not read,
// and a level whose header lies beyond the file's end.
TEST_F(MPVF, EveryRefusalNamesTheFileAndTheFault) {
  const std::string wgs84 = Lista_Datums.Nombre_Datum(test::Indice("WGS 84")).Texto();
  auto capas = [] {
    TCapasPolilineas c(nullptr);
    c.Anyade_Capa(12, true, 0, nullptr, nullptr, -1);
    TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 64);
    EXPECT_TRUE(c.Graba_Capas_Binario(f));
    return std::string(f.Datos(), size_t(f.Tamano()));
  };
  auto sin_cola = [](BytesMPVF o, size_t n) {
    o.b.resize(o.b.size() - n);
    return o.b;
  };
  // Version 6 up to the has-networks byte, and version 10 up to the
  // has-index byte (no networks, cell mode 0, no reserved text).
  BytesMPVF v6 = Cabecera(6);
  v6.raw(capas());
  BytesMPVF redes_largas = v6;
  redes_largas.i8(1);
  const size_t en_redes = redes_largas.size();
  redes_largas.i64(int64_t(1) << 40).i64(0);
  BytesMPVF redes_malas = v6;
  redes_malas.i8(1).i64(20).i32(0).i32(1).i32(1);  // a magic word that is not the networks'
  BytesMPVF indice = Cabecera(10);
  indice.raw(capas()).i8(0).i32(0).i32(0).str("").i8(1).i32(1000);
  const size_t en_indice = indice.size();
  indice.i32(0);
  BytesMPVF nivel_fuera = Cabecera(5);
  nivel_fuera.i32(1).i64(int64_t(1) << 30);

  const std::string proyeccion_rara = "NOT A PROJECTION";
  BytesMPVF con_proyeccion_rara;
  con_proyeccion_rara.i32(5).str(wgs84).f64(2.9).f64(40.0).f64(0).f64(3.1).f64(40.2).f64(0).str(proyeccion_rara);
  DString propia;
  {
    TProyeccion p;
    ASSERT_FALSE(p.Lee_Texto(proyeccion_rara.c_str(), propia));
  }
  const std::string del_texto_56 = Idioma_DorodEDE.Texto(56);

  // "%s" in `esperado` stands for the file's name.
  const struct {
    const char* fichero;
    std::string bytes;
    std::string esperado;
  } casos[] = {
      {"v3.mpvf", Cabecera(3).b, "Old version mpvf file %s: version 3, older than 4"},
      {"v_negativa.mpvf", BytesMPVF().i32(-7).b, "Old version mpvf file %s: version -7, older than 4"},
      {"v14.mpvf", Cabecera(14).b, "f1  (14,13) %s: version 14, newer than 13"},
      {"v2147483647.mpvf", BytesMPVF().i32(INT32_MAX).b,
       "f1  (2147483647,13) %s: version 2147483647, newer than 13"},
      {"datum_cortado.mpvf", BytesMPVF().i32(5).i16(40).raw("WGS").b,
       "Damaged mpvf file %s: the datum name is cut short"},
      {"datum_desconocido.mpvf", BytesMPVF().i32(5).str("Nowhere 1900").b,
       del_texto_56 + "Nowhere 1900 %s: its datum is not known"},
      {"esquinas.mpvf", BytesMPVF().i32(5).str(wgs84).f64(2.9).f64(40.0).f64(0).f64(3.1).f64(40.2).b,
       "Damaged mpvf file %s: the map's corners are cut short"},
      {"sin_proyeccion.mpvf",
       BytesMPVF().i32(5).str(wgs84).f64(2.9).f64(40.0).f64(0).f64(3.1).f64(40.2).f64(0).b,
       "Damaged mpvf file %s: the projection is cut short"},
      {"proyeccion_rara.mpvf", con_proyeccion_rara.b,
       propia.Es_Vacia() ? std::string("Damaged mpvf file %s: the projection \"NOT A PROJECTION\" cannot be read")
                         : std::string(propia.Texto()) + " %s: the projection \"NOT A PROJECTION\" cannot be read"},
      {"extension.mpvf", sin_cola(Cabecera(5), 8), "Damaged mpvf file %s: the map's extent is cut short"},
      {"escala.mpvf", sin_cola(Cabecera(11), 4), "Damaged mpvf file %s: the map's extent is cut short"},
      {"redes_largas.mpvf", redes_largas.b,
       "Error reading routing info %s: a section of 1099511627776 bytes at " + std::to_string(en_redes) +
           ", in a file of " + std::to_string(redes_largas.size())},
      {"redes_malas.mpvf", redes_malas.b,
       "Error reading routing info %s: Routing networks: not a routing network"},
      {"indice.mpvf", indice.b,
       "Error Reading the geocodes index %s: a section of 1000 bytes at " + std::to_string(en_indice) +
           ", in a file of " + std::to_string(indice.size())},
      {"nivel_fuera.mpvf", nivel_fuera.b,
       "Damaged mpvf file %s: the header of level 0 at 1073741824, or its cell table, lies beyond the file's end"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fichero);
    const std::string ruta = Escribe(c.fichero, c.bytes);
    std::string esperado = c.esperado;
    esperado.replace(esperado.find("%s"), 2, ruta);
    TMapaVectorialFast m(nullptr);
    DString e;
    EXPECT_FALSE(m.Lee_Fichero(ruta.c_str(), e, false));
    EXPECT_EQ(std::string(e.Texto()), esperado);
    EXPECT_TRUE(m.Niveles.empty());
  }
}

// A damaged file is refused with its name and what is wrong: too short for
// its version number, a level count out of range, a level table cut short.
TEST_F(MPVF, DamagedFilesNameTheFileAndTheFault) {
  const auto cuenta = [](int32_t n, int entradas) {
    BytesMPVF o = Cabecera(5);
    o.i32(n);
    for (int i = 0; i < entradas; ++i) o.i64(0);
    return o.b;
  };
  const struct {
    const char* fichero;
    std::string bytes;
    const char* que;
  } casos[] = {
      {"vacio.mpvf", "", "shorter than its version number"},
      {"tres.mpvf", std::string("\x0d\0\0", 3), "shorter than its version number"},
      {"sin_cuenta.mpvf", Cabecera(5).b, "the level count is missing"},
      {"n101.mpvf", cuenta(101, 0), "a level count of 101 (0 to 100)"},
      {"n1000000.mpvf", cuenta(1000000, 0), "a level count of 1000000 (0 to 100)"},
      {"negativa.mpvf", cuenta(-1, 0), "a level count of -1 (0 to 100)"},
      {"tabla_corta.mpvf", cuenta(3, 2), "the level table is cut short"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fichero);
    const std::string ruta = Escribe(c.fichero, c.bytes);
    TMapaVectorialFast m(nullptr);
    DString e;
    EXPECT_FALSE(m.Lee_Fichero(ruta.c_str(), e, false));
    EXPECT_EQ(std::string(e.Texto()), "Damaged mpvf file " + ruta + ": " + c.que);
    EXPECT_TRUE(m.Niveles.empty());
  }
  // The same table whole is read.
  TMapaVectorialFast m(nullptr);
  DString e;
  EXPECT_TRUE(m.Lee_Fichero(Escribe("tabla_entera.mpvf", cuenta(3, 3)).c_str(), e, false)) << e.Texto();
  // A level of 2^31 - 1 x 2^31 - 1 cells: its cell table cannot fit the
  // file (worked out without overflowing).
  BytesMPVF o = Cabecera(5);
  o.i32(1);
  o.i64(int64_t(o.size()) + 8);
  o.i32(INT32_MAX).i32(INT32_MAX).f64(0);
  TMapaVectorialFast enorme(nullptr);
  const std::string ruta_enorme = Escribe("nivel_enorme.mpvf", o.b);
  EXPECT_FALSE(enorme.Lee_Fichero(ruta_enorme.c_str(), e, false));
  EXPECT_EQ(std::string(e.Texto()), "Damaged mpvf file " + ruta_enorme + ": the header of level 0 at " +
                                        std::to_string(o.size() - 16) +
                                        ", or its cell table, lies beyond the file's end");
}

// The cell of a point: inside the level's rectangle only, also for points
// whose cell number does not fit an int (a damaged file's tiny rectangle).
TEST(NivelMPVF, CellOfAPointStaysInsideTheLevel) {
  TCapaVectorialFast nivel(nullptr, 0);
  nivel.Left = 0;
  nivel.Right = 1e-9;
  nivel.Bottom = 0;
  nivel.Top = 1;
  nivel.Nx = 2;
  nivel.Ny = 4;
  const struct {
    double x, y;
    bool dentro;
    int columna, fila;
  } casos[] = {{0.75e-9, 0.3, true, 1, 1},  {0, 0, true, 0, 0},         {1e-9, 0.5, false, -1, -1},
               {1e3, 0.5, false, -1, -1},   {-1e300, 0.5, false, -1, -1}, {0.5e-9, 1e30, false, -1, -1},
               {std::nan(""), 0.5, false, -1, -1}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.x);
    int columna = 7, fila = 7;
    EXPECT_EQ(nivel.Celda_XY(c.x, c.y, columna, fila), c.dentro);
    EXPECT_EQ(columna, c.columna);
    EXPECT_EQ(fila, c.fila);
  }
}

TEST_F(MPVF, Version4WithOldCells) {
  BytesMPVF o = Cabecera(4);
  o.i32(3);
  const size_t tabla = o.size();
  o.i64(0).i64(0).i64(0);
  auto bloque = [](int c, int r) {
    BytesMPVF b;
    b.i16(8).f64(c * 1500.0).f64(r * 1000.0).f64(c * 1500.0 + 1500).f64(r * 1000.0 + 1000);
    b.i32(2).f32(float(c * 1500 + 10)).f32(float(r * 1000 + 10)).f32(float(c * 1500 + 20)).f32(float(r * 1000 + 20));
    b.i32(1);
    std::string rec(16, '\0');
    rec[0] = char(c + 2 * r + 1);  // id
    rec[12] = 2;                   // points
    rec[14] = 1;                   // arrows
    rec[15] = 1;                   // line
    b.raw(rec).i32(0).i32(0);
    return b.b;
  };
  Nivel(o, tabla, 2, 2, 0.5, bloque);
  Nivel(o, tabla + 16, 1, 1, 1000, bloque);  // level 1 left out: indices 0 and 2
  TMapaVectorialFast m(nullptr);
  DString e;
  ASSERT_TRUE(m.Lee_Fichero(Escribe("v4.mpvf", o.b).c_str(), e, false)) << e.Texto();
  EXPECT_EQ(m.Modo_Celdas, 0);
  EXPECT_EQ(m.Capas->Num_Capas(), 0);
  EXPECT_FALSE(m.Tiene_Red());
  EXPECT_EQ(m.Escala(), 0.0);
  ASSERT_EQ(m.Niveles.size(), 2u);
  EXPECT_EQ(m.Niveles[0]->Indice, 0);
  EXPECT_EQ(m.Niveles[1]->Indice, 2);
  EXPECT_EQ(m.Niveles[0]->Nx, 2);
  auto celda = m.Niveles[0]->Celda(1, 1);
  ASSERT_TRUE(celda);
  ASSERT_EQ(celda->Num_Polilineas(), 1);
  EXPECT_EQ(celda->Polilineas[0].Id(), 4);
  EXPECT_TRUE(celda->Polilineas[0].Flechas());
  EXPECT_FLOAT_EQ(celda->Px(1), 1520);
  EXPECT_EQ(m.Niveles[0]->Celda(2, 0), nullptr);  // row beyond the level
  EXPECT_EQ(m.Niveles[0]->Celda(0, -1), nullptr);

  TMapaVectorialFast cab(nullptr);
  ASSERT_TRUE(cab.Lee_Fichero(dir.File("v4.mpvf").c_str(), e, true));
  EXPECT_TRUE(cab.Niveles.empty());
  EXPECT_DOUBLE_EQ(cab.Right, 3000);
  EXPECT_TRUE(cab.Rect_Geo.Valido);
}

TEST_F(MPVF, Version13WithKeyAndScale) {
  const std::string clave = "secret";
  BytesMPVF o = Cabecera(13);
  TCapasPolilineas capas(nullptr);
  capas.Anyade_Capa(12, true, 0, nullptr, nullptr, -1);
  {
    TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 64);
    ASSERT_TRUE(capas.Graba_Capas_Binario(f));
    o.raw(std::string(f.Datos(), size_t(f.Tamano())));
  }
  o.i8(0).i32(1).i32(0).str("").i8(0).i32(1);
  const size_t tabla = o.size();
  o.i64(0);
  Nivel(o, tabla, 1, 1, 0, [&](int, int) {
    BytesMPVF c;
    c.i8(1).f32(0).f32(0).f32(3000).f32(2000).i32(2);
    Punto9(c, 2, 2);
    Punto9(c, 4093, 2);
    c.i32(1);
    Registro9(c, 3, false, 1, 12, 2);
    c.i32(0).i32(0);
    uLongf n = compressBound(uLong(c.size()));
    std::string z(n, '\0');
    compress(reinterpret_cast<Bytef*>(&z[0]), &n, reinterpret_cast<const Bytef*>(c.b.data()), uLong(c.size()));
    const int32_t C = int32_t(n / 8 * 8 + 8);
    z.resize(size_t(C), '\0');
    TCryptRC5 rc5(clave.data(), int(clave.size()), 12);
    rc5.Encripta(&z[0], C);
    BytesMPVF b;
    b.i32(6824 - 2 * C).i32(6824 - 2 * int32_t(c.size())).raw(z);
    return b.b;
  });
  TMapaVectorialFast m(nullptr);
  DString e;
  ASSERT_TRUE(m.Lee_Fichero(Escribe("v13.mpvf", o.b).c_str(), e, false)) << e.Texto();
  EXPECT_EQ(m.Modo_Celdas, 1);
  EXPECT_DOUBLE_EQ(m.Escala(), 4.5);
  int32_t n = 5;
  DString t;
  ASSERT_TRUE(m.Numero_Reservado(n, t));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(m.Niveles[0]->Celda(0, 0), nullptr);  // no key: not readable
  m.Clave.assign(clave.begin(), clave.end());
  auto c = m.Niveles[0]->Celda(0, 0);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->Num_Polilineas(), 1);
  EXPECT_EQ(c->Polilineas[0].Capa, m.Capas->Busca_Capa(12));
  EXPECT_FLOAT_EQ(c->Px(1), 3000);
}

// ---------------------------------------------------------------------------
// Built maps.

struct Fuente {
  TCjtoPolilineasCoords cjto{nullptr};
  Fuente() {
    cjto.Capas.Anyade_Capa(12, true, 0, nullptr, nullptr, -1);
    TProyeccion p;
    Utm31(p);
    cjto.Proyeccion.Copia(&p);
  }
  // A line through map-unit points (projected back to degrees).
  TPolilineaCoords& Linea(const std::vector<vector2D>& puntos, const char* nombre = "", int tipo = 1) {
    auto* l = new TPolilineaCoords(&cjto);
    for (const vector2D& v : puntos) {
      TPuntoCoord c;
      EXPECT_TRUE(cjto.Proyeccion.XY_a_Grados(v, c, -1));
      l->Anyade_Punto(c);
    }
    l->Tipo_Polilinea = int8_t(tipo);
    l->Num_Capa = 12;
    l->Capa = cjto.Capas.Busca_Capa(12);
    l->Fichero.Asigna(nombre);
    l->Calcula_Limites();
    cjto.Polilineas.Inserta(l);
    return *l;
  }
};

// The source rectangle is the box of the polylines: a frame at its corners
// fixes it.
void Marco(Fuente& f, double x0, double y0, double x1, double y1) {
  f.Linea({{x0, y0}, {x0 + 1, y0}});
  f.Linea({{x1 - 1, y1}, {x1, y1}});
}

TEST(PlanMPVF, LevelsOfASquareAndOfAFinestResolution) {
  test::Carga_Datums();
  Pon_Indice_Datum_Configurado(test::Indice("WGS 84"));
  // About 100 km square at the equator.
  TRectCoord r;
  r.Asigna_Grados(0, 0, 0.8983, 0.9044);
  ASSERT_NEAR(r.Ancho_Metros() / r.Alto_Metros(), 1.0, 0.002);
  TParamsCreateVect plan;
  Calcula_Niveles_MPVF(plan, r, 1500000, -1, nullptr);
  ASSERT_EQ(plan.Capas.size(), 4u);
  const int lados[4] = {32, 10, 3, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(plan.Capas[size_t(i)].Celdas_X, lados[i]);
    EXPECT_EQ(plan.Capas[size_t(i)].Celdas_Y, lados[i]);
  }
  EXPECT_DOUBLE_EQ(plan.Capas[0].Escala_Min, 0.00001);
  EXPECT_DOUBLE_EQ(plan.Capas[0].Escala_Max, r.Ancho_Metros() / 32 / 2000);
  EXPECT_DOUBLE_EQ(plan.Capas[1].Escala_Min, plan.Capas[0].Escala_Max);
  EXPECT_EQ(plan.Capas[3].Escala_Min, 1000.0);
  EXPECT_EQ(plan.Capas[3].Escala_Max, 1000.0);
  // A resolution of 0.5 m per pixel asks for W / 1000 columns.
  TParamsCreateVect fino;
  fino.Niveles_Por_Defecto(r, 1500000, 0.5, nullptr);
  EXPECT_EQ(fino.Capas[0].Celdas_X, int(r.Ancho_Metros() / 1000));
  EXPECT_DOUBLE_EQ(fino.Capas[0].Escala_Max, 0.5);
  TMapaVectorialFast m(nullptr);
  DString e;
  TParamsCreateVect vacio;
  TProyeccion p;
  EXPECT_FALSE(m.Crea_Fichero("/nonexistent/x.mpvf", r, p, e, vacio));
  EXPECT_STREQ(e.Texto(), "Error param in TMapaVectorialFast");
}

TEST_F(MPVF, NamesShareOneCopyUnlessTheEarlierIsLast) {
  Fuente f;
  Marco(f, 0, 0, 1000, 1000);
  TMapaVectorialFast m(nullptr);
  TParamsCreateVect plan;
  plan.Capas.push_back({0, 1000, 1, 1});
  TRectCoord r;
  for (int i = 0; i < f.cjto.Num_Polilineas(); ++i) f.cjto.Polilinea(i).Anyade_Limites(r);
  DString e;
  ASSERT_TRUE(m.Crea_Fichero(dir.File("n.mpvf").c_str(), r, f.cjto.Proyeccion, e, plan)) << e.Texto();
  auto& a = f.Linea({{100, 100}, {200, 200}}, "Main");
  auto& b = f.Linea({{100, 200}, {200, 300}}, "Main");
  auto& c = f.Linea({{100, 300}, {200, 400}}, "Side");
  auto& d = f.Linea({{100, 400}, {200, 500}}, "Main");
  for (auto* p : {&a, &b, &c, &d}) m.Anyade_Polilinea(*p, 12, 0, 1, -1, -1);
  const TCeldaMapaVectFast& celda = *m.Niveles[0]->Celdas[0];
  EXPECT_EQ(celda.Texto_Nombres, "Main\xAC\xACMain\xAC\xACSide");
  ASSERT_EQ(celda.Num_Polilineas(), 4);
  EXPECT_EQ(celda.Polilineas[0].Offset_Nombre, 0);
  EXPECT_EQ(celda.Polilineas[1].Offset_Nombre, 6);
  EXPECT_EQ(celda.Polilineas[3].Offset_Nombre, 0);
  m.Cierra_Fichero(false);
}

// The place-name index travels with the map: written after the reserved text
// with its size word, read back on demand (its blocks stay in the file), and
// a section whose size word lies makes the load fail.
TEST_F(MPVF, PlaceIndexIsWrittenAndReadOnDemand) {
  auto p = indice_prueba::Crea();
  const std::string seccion = indice_prueba::Seccion(p);
  Fuente f;
  Marco(f, 0, 0, 1000, 1000);
  TParamsCreateVect plan;
  plan.Flag = 1;  // the index is written with the cell mode
  plan.Capas.push_back({0, 1000, 1, 1});
  TRectCoord r;
  for (int i = 0; i < f.cjto.Num_Polilineas(); ++i) f.cjto.Polilinea(i).Anyade_Limites(r);
  const std::string nombre = dir.File("i.mpvf");
  DString e;
  {
    TMapaVectorialFast m(nullptr);
    auto ix = std::make_unique<TIndiceGeoCodesMPVF>(nullptr);
    ix->Construye(p.tipos, p.areas, p.bloques);
    m.Indice_GeoCodes = std::move(ix);
    ASSERT_TRUE(m.Crea_Fichero(nombre.c_str(), r, f.cjto.Proyeccion, e, plan)) << e.Texto();
    for (int i = 0; i < f.cjto.Num_Polilineas(); ++i) m.Anyade_Polilinea(f.cjto.Polilinea(i), 12, 0, i + 1, -1, -1);
    ASSERT_TRUE(m.Graba_Celdas(nullptr, e)) << e.Texto();
    ASSERT_TRUE(m.Cierra_Fichero());
  }
  const std::string b = test::Read_File(nombre);
  const size_t en = b.find(seccion);
  ASSERT_NE(en, std::string::npos);
  int32_t tam = 0;
  std::memcpy(&tam, b.data() + en - 4, 4);
  EXPECT_EQ(tam, int32_t(seccion.size()) + 4) << "the size word counts itself";
  EXPECT_EQ(b[en - 5], 1) << "the has-index byte";
  EXPECT_EQ(b.substr(en - 10, 5), std::string("\0\0\0\0\0", 5)) << "after the reserved number and text";

  TMapaVectorialFast m(nullptr);
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false)) << e.Texto();
  ASSERT_NE(m.Indice(), nullptr);
  EXPECT_EQ(m.Indice()->Num_Areas(), 6);
  EXPECT_EQ(m.Indice()->Num_Bloques(), 3);
  EXPECT_GE(m.Memoria(false), m.Indice()->Memoria());
  ASSERT_EQ(m.Niveles.size(), 1u) << "the level table follows the section";
  EXPECT_TRUE(m.Niveles[0]->Celda(0, 0));
  // The map answers place queries as the index does.
  for (const char* tecleado : {"BAR", "", "MAD", "Z"}) {
    TIndiceGeoCodesMPVF solo(nullptr);
    solo.Construye(p.tipos, p.areas, p.bloques);
    TGeoCode q;
    q.Localidad = tecleado;
    VectorP<TGeoCode> de_mapa(4, 4, true), de_indice(4, 4, true);
    DString letras_mapa, letras_indice;
    EXPECT_EQ(m.Geocode_a_Coords(q, de_mapa, nullptr, 5, letras_mapa), solo.Busca_Lugares(q, de_indice, 5, letras_indice))
        << tecleado;
    EXPECT_STREQ(letras_mapa.Texto(), letras_indice.Texto()) << tecleado;
    ASSERT_EQ(de_mapa.Num_Elems(), de_indice.Num_Elems()) << tecleado;
    for (int i = 0; i < de_mapa.Num_Elems(); ++i)
      EXPECT_STREQ(de_mapa.Elem(i).Localidad.Texto(), de_indice.Elem(i).Localidad.Texto());
  }
  // A map without an index finds no place.
  {
    TMapaVectorialFast sin(nullptr);
    TGeoCode q;
    q.Localidad = "BAR";
    VectorP<TGeoCode> res(4, 4, true);
    DString letras;
    EXPECT_FALSE(sin.Geocode_a_Coords(q, res, nullptr, 5, letras));
  }
  // Size words that do not match the section.
  for (int32_t malo : {3, int32_t(seccion.size()), int32_t(b.size())}) {
    SCOPED_TRACE(malo);
    std::string d = b;
    std::memcpy(d.data() + en - 4, &malo, 4);
    TMapaVectorialFast x(nullptr);
    DString ex;
    const std::string mal = Escribe("mal.mpvf", d);
    EXPECT_FALSE(x.Lee_Fichero(mal.c_str(), ex, false));
    EXPECT_EQ(std::string(ex.Texto()).rfind("Error Reading the geocodes index " + mal + ": ", 0), 0u) << ex.Texto();
  }
}

// Reads every cell of every level back and gathers the pieces of each feature.
std::map<std::pair<int, int>, std::vector<std::vector<vector2D>>> Piezas(TMapaVectorialFast& m) {
  std::map<std::pair<int, int>, std::vector<std::vector<vector2D>>> r;
  for (auto& n : m.Niveles)
    for (int f = 0; f < n->Ny; ++f)
      for (int c = 0; c < n->Nx; ++c) {
        auto celda = n->Celda(f, c);
        if (!celda) continue;
        for (const TPolilineaFast& p : celda->Polilineas) {
          std::vector<vector2D> v;
          for (int j = 0; j < p.Num_Puntos(); ++j) v.push_back({celda->Px(p.Primer_Punto + j), celda->Py(p.Primer_Punto + j)});
          r[{n->Indice, p.Id()}].push_back(v);
        }
      }
  return r;
}

TEST_F(MPVF, BuilderRoundTripKeepsOrderSplitsLongLinesAndCutsHoles) {
  Fuente f;
  Marco(f, 0, 0, 3000, 3000);
  // 2: a road right to left across three cells of level 0.
  f.Linea({{2900, 1500}, {1700, 1400}, {100, 1600}}, "Road");
  // 3: 300 points inside one cell.
  std::vector<vector2D> largo;
  for (int i = 0; i < 300; ++i) largo.push_back({100 + i * 2.0, 100 + (i % 2) * 3.0});
  f.Linea(largo);
  // 4: a segment that crosses cell (1,2) from its east to its west side.
  f.Linea({{2500, 2500}, {500, 2400}});
  // 5: a square area with a square hole inside the cell (2,0).
  auto& area = f.Linea({{2100, 100}, {2900, 100}, {2900, 900}, {2100, 900}, {2400, 400}, {2600, 400}, {2600, 600}, {2400, 600}},
                       "", 3);
  area.Partes = std::make_unique<std::vector<int>>(std::vector<int>{4, 4});
  TParamsCreateVect plan;
  plan.Capas.push_back({0.00001, 1, 3, 3});
  plan.Capas.push_back({1, 1000, 1, 1});
  DString e;
  const std::string nombre = dir.File("b.mpvf");
  ASSERT_TRUE(Crea_MPVF(f.cjto, nombre.c_str(), plan, e, nullptr)) << e.Texto();
  EXPECT_FALSE(Existe(nombre + ".$tmp"));
  TMapaVectorialFast m(nullptr);
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false)) << e.Texto();
  ASSERT_EQ(m.Niveles.size(), 2u);
  EXPECT_EQ(m.Niveles[0]->Nx, 3);
  EXPECT_EQ(m.Capas->Num_Capas(), 1);
  auto piezas = Piezas(m);
  // Every feature on both levels.
  for (int id = 0; id <= 5; ++id)
    for (int n : {0, 1}) EXPECT_TRUE(piezas.count({n, id})) << id << " level " << n;
  // The coarse level holds the road whole, in its own direction.
  const double tol = 3000.0 / 4091 + 0.01;
  ASSERT_EQ(piezas[std::make_pair(1, 2)].size(), 1u);
  const auto& entera = piezas[std::make_pair(1, 2)][0];
  ASSERT_EQ(entera.size(), 3u);
  EXPECT_NEAR(entera[0].x, 2900, tol);
  EXPECT_NEAR(entera[2].x, 100, tol);
  // Level 0: three pieces, each running westwards.
  ASSERT_EQ(piezas[std::make_pair(0, 2)].size(), 3u);
  for (const auto& p : piezas[std::make_pair(0, 2)]) EXPECT_GT(p.front().x, p.back().x);
  // The long line: 255 points, then the rest from the shared vertex.
  ASSERT_EQ(piezas[std::make_pair(0, 3)].size(), 2u);
  EXPECT_EQ(piezas[std::make_pair(0, 3)][0].size(), 255u);
  EXPECT_EQ(piezas[std::make_pair(0, 3)][1].size(), 46u);
  EXPECT_NEAR(piezas[std::make_pair(0, 3)][1][0].x, piezas[std::make_pair(0, 3)][0][254].x, 1e-3);
  // The crossing segment comes out east to west in every cell.
  for (const auto& p : piezas[std::make_pair(0, 4)]) {
    ASSERT_EQ(p.size(), 2u);
    EXPECT_GT(p[0].x, p[1].x);
  }
  // The area: hole-free pieces whose areas add up to the ring less the hole.
  double suma = 0;
  for (const auto& p : piezas[std::make_pair(0, 5)]) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const vector2D& u = p[i];
      const vector2D& w = p[(i + 1) % p.size()];
      a += u.x * w.y - w.x * u.y;
    }
    suma += std::fabs(a) / 2;
  }
  EXPECT_GE(piezas[std::make_pair(0, 5)].size(), 2u);
  EXPECT_NEAR(suma, 800.0 * 800 - 200.0 * 200, 800 * 4 * tol);

  // The road across three cells comes back as one polyline, east to west.
  TPuntoCoord inicio;
  ASSERT_TRUE(m.De_Mapa(2900, 1500, inicio));
  TPolilineaCoords road(nullptr);
  ASSERT_TRUE(m.Niveles[0]->Extrae_Polilinea(inicio, 2, road));
  ASSERT_EQ(road.Num_Puntos(), 5);  // 3 vertices and the two cell borders
  double x, y;
  ASSERT_TRUE(m.A_Mapa(road.Punto(0), x, y));
  EXPECT_NEAR(x, 2900, 2 * tol);
  EXPECT_NEAR(y, 1500, 2 * tol);
  ASSERT_TRUE(m.A_Mapa(road.Punto(4), x, y));
  EXPECT_NEAR(x, 100, 2 * tol);
  for (int i = 1; i < 5; ++i) {
    double xa, ya;
    ASSERT_TRUE(m.A_Mapa(road.Punto(i - 1), xa, ya));
    ASSERT_TRUE(m.A_Mapa(road.Punto(i), x, y));
    EXPECT_LT(x, xa) << i;  // westwards all along
  }
  // A road id that no cell under the point holds: nothing.
  EXPECT_FALSE(m.Niveles[0]->Extrae_Polilinea(inicio, 3, road));
  // The address under a point on the road.
  TGeoCode g;
  ASSERT_TRUE(m.Coords_a_Geocode(inicio, -1, g, 0, nullptr, 0));
  EXPECT_EQ(g.Id_Carretera, 2);
  EXPECT_STREQ(g.Nombre_Mapa.Texto(), "b.mpvf");
}

TEST_F(MPVF, FailedBuildLeavesNoFile) {
  Fuente f;
  Marco(f, 0, 0, 3000, 3000);
  TParamsCreateVect plan;
  plan.Capas.push_back({0.00001, 1000, 2, 2});
  TMonitorProc monitor;
  monitor.Cancela();
  DString e;
  const std::string nombre = dir.File("c.mpvf");
  EXPECT_FALSE(Crea_MPVF(f.cjto, nombre.c_str(), plan, e, &monitor));
  EXPECT_FALSE(Existe(nombre));
  EXPECT_FALSE(Existe(nombre + ".$tmp"));
}

// A map of 15 x 15 cells in one level, a short line in each.
std::string Mapa_Rejilla(test::Temp_Dir& dir, int lado) {
  Fuente f;
  Marco(f, 0, 0, 1500, 1500);
  const double paso = 1500.0 / lado;
  for (int r = 0; r < lado; ++r)
    for (int c = 0; c < lado; ++c) f.Linea({{c * paso + 20, r * paso + 20}, {c * paso + 50, r * paso + 50}});
  TParamsCreateVect plan;
  plan.Capas.push_back({0.00001, 1, lado, lado});
  plan.Capas.push_back({1, 1000, 1, 1});
  DString e;
  const std::string nombre = dir.File("rejilla.mpvf");
  EXPECT_TRUE(Crea_MPVF(f.cjto, nombre.c_str(), plan, e, nullptr)) << e.Texto();
  return nombre;
}

TEST_F(MPVF, CacheEvictsOneLeastRecentCellAndNeverAHeldOne) {
  const std::string nombre = Mapa_Rejilla(dir, 15);
  TMapaVectorialFast m(nullptr);
  DString e;
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false)) << e.Texto();
  TCapaVectorialFast& n = *m.Niveles[0];
  TCacheCeldas_MPVF& cache = Cache_Celdas_MPVF();
  auto primera = n.Celda(0, 0);  // held throughout
  std::weak_ptr<TCeldaMapaVectFast> segunda = n.Celda(0, 1);
  for (int i = 2; i < 201; ++i) ASSERT_TRUE(n.Celda(i / 15, i % 15));
  EXPECT_EQ(cache.Num_Celdas(), 201);
  ASSERT_TRUE(n.Celda(201 / 15, 201 % 15));  // the 202nd
  EXPECT_EQ(cache.Num_Celdas(), 201);
  EXPECT_TRUE(segunda.expired());  // the least recent one that nobody holds
  // A cached cell comes back as the same object.
  EXPECT_EQ(n.Celda(0, 0), primera);
  // Memory counts the cached cells.
  EXPECT_GT(cache.Memoria(), 201 * int64_t(sizeof(TDibVect)));
  // Destroying a level takes its cells out; another map's stay.
  TMapaVectorialFast otro(nullptr);
  ASSERT_TRUE(otro.Lee_Fichero(nombre.c_str(), e, false));
  ASSERT_TRUE(otro.Niveles[1]->Celda(0, 0));
  otro.Niveles.clear();
  EXPECT_EQ(cache.Num_Celdas(), 200);
}

TEST_F(MPVF, CacheUnderEightThreads) {
  const std::string nombre = Mapa_Rejilla(dir, 15);
  TMapaVectorialFast m(nullptr);
  DString e;
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false));
  std::atomic<int> fallos{0};
  std::vector<std::thread> hilos;
  for (int t = 0; t < 8; ++t)
    hilos.emplace_back([&, t] {
      std::mt19937 g{uint32_t(t)};
      for (int i = 0; i < 3000; ++i) {
        const int k = int(g() % 225);
        auto c = m.Niveles[0]->Celda(k / 15, k % 15);
        if (!c || c->Num_Polilineas() < 1 || c->Columna != k % 15) ++fallos;
        double v = 0;
        int j = -1;
        if (c) c->Busca_Polilinea_Cercana(c->Px(0), c->Py(0), j, v);
      }
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(fallos.load(), 0);
  EXPECT_LE(Cache_Celdas_MPVF().Num_Celdas(), 201);
}

TEST_F(MPVF, CellsAreReadWhileAnotherThreadHoldsTheFileLock) {
  const std::string nombre = Mapa_Rejilla(dir, 15);
  TMapaVectorialFast m(nullptr), bajo_cerrojo(nullptr);
  DString e;
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false)) << e.Texto();
  ASSERT_TRUE(bajo_cerrojo.Lee_Fichero(nombre.c_str(), e, false)) << e.Texto();
  ASSERT_TRUE(m.Fichero_Mapa.Lector_Abierto());
  bajo_cerrojo.Fichero_Mapa.Cierra_Lector();  // every read under its lock, as before
  std::vector<std::shared_ptr<TCeldaMapaVectFast>> leidas(225);
  {
    // A reader of the network or of the place index holding the lock (and
    // maybe losing its core) does not hold up the cells.
    auto l = std::make_unique<TCriticalSectionQOREntra>(&m.Fichero_Mapa.Cerrojo);
    std::atomic<bool> hecho{false};
    std::thread hilo([&] {
      for (int k = 0; k < 225; ++k) leidas[size_t(k)] = m.Niveles[0]->Celda(k / 15, k % 15);
      hecho = true;
    });
    for (int i = 0; i < 3000 && !hecho; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(hecho.load());
    l.reset();  // a thread that did wait ends now
    hilo.join();
  }
  for (int k = 0; k < 225; ++k) {
    SCOPED_TRACE(k);
    auto a = leidas[size_t(k)], b = bajo_cerrojo.Niveles[0]->Celda(k / 15, k % 15);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Num_Polilineas(), b->Num_Polilineas());
    ASSERT_EQ(a->Num_Puntos(), b->Num_Puntos());
    for (int j = 0; j < a->Num_Puntos(); ++j) {
      ASSERT_EQ(a->Px(j), b->Px(j));
      ASSERT_EQ(a->Py(j), b->Py(j));
    }
  }
  // A block that ends past the file's end is refused, not read short.
  char b[8];
  EXPECT_TRUE(m.Fichero_Mapa.Lee_En(m.Fichero_Mapa.Tamano() - 8, b, 8));
  EXPECT_FALSE(m.Fichero_Mapa.Lee_En(m.Fichero_Mapa.Tamano() - 4, b, 8));
}

// A viewer context over the map's own projection.
class Vista : public IDC_Senderix {
 public:
  Vista(const TProyeccion& p, int ancho, int alto) {
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    Set_Proyeccion(p);
    Calcula_Transformacion();
  }
};

TEST_F(MPVF, LevelChoiceGivesWayAboveOneHundredCells) {
  const std::string nombre = Mapa_Rejilla(dir, 15);
  TMapaVectorialFast m(nullptr);
  DString e;
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false));
  TCapaVectorialFast& fino = *m.Niveles[0];
  struct Caso {
    const char* nombre;
    int ancho;
    double x0, y0, x1, y1;
    bool fino_dibuja;
  } casos[] = {
      {"10 x 10 cells", 400, 55, 55, 945, 945, true},
      {"11 x 10 cells", 440, 5, 5, 1095, 995, false},
      {"partly outside, clamped", 400, -3000, -3000, 500, 500, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    Vista v(m.Proyeccion, k.ancho, 400);
    TPuntoCoord a, b;
    ASSERT_TRUE(m.De_Mapa(k.x0, k.y0, a));
    ASSERT_TRUE(m.De_Mapa(k.x1, k.y1, b));
    v.Zoom_Rect_Coord(TRectCoord(a, b), false);
    Cache_Celdas_MPVF().Vacia();
    EXPECT_EQ(fino.Pinta(v), k.fino_dibuja);
    if (!k.fino_dibuja) {
      m.Pinta_Mapa(v);  // falls to the coarse level
      ASSERT_GE(Cache_Celdas_MPVF().Num_Celdas(), 1);
      EXPECT_TRUE(m.Niveles[1]->Celda(0, 0));
    }
  }
}

// The chart's conversion reaches the builder once the start-up hooks are in,
// and the chart set's field 838 counts the cells the cache holds.
TEST_F(MPVF, ChartConvertsThroughTheInstalledBuilderAndCountsTheCache) {
  TMapa mapa(nullptr);
  Fuente f;
  Marco(f, 0, 0, 1000, 1000);
  f.Linea({{100, 100}, {900, 900}}, "Diagonal");
  TParamsCreateVect plan;
  DString e;
  Pon_Creador_MPVF(nullptr);
  EXPECT_FALSE(mapa.Crea_MPVF(&f.cjto, dir.File("x.mpvf").c_str(), plan, e, nullptr));
  Instala_Mapas_Vectoriales_Fast();
  const std::string nombre = dir.File("d.mpvf");
  ASSERT_TRUE(mapa.Crea_MPVF(&f.cjto, nombre.c_str(), plan, e, nullptr)) << e.Texto();
  EXPECT_FALSE(plan.Capas.empty());  // the default plan
  // The chart opens it through the installed creator.
  TCjtoCharts cjto(nullptr);
  auto m = std::make_unique<TMapa>(nullptr);
  ASSERT_TRUE(m->Abre(nombre.c_str(), e, nullptr)) << e.Texto();
  auto* fast = dynamic_cast<TMapaVectorialFast*>(m->Mapa_Vectorial);
  ASSERT_TRUE(fast);
  ASSERT_TRUE(fast->Niveles[0]->Celda(0, 0));
  TValCampo v;
  ASSERT_TRUE(cjto.Retorna_Val_Campo_Global(838, v, false, false));
  EXPECT_NEAR(v.Valor() * 1e6, double(Cache_Celdas_MPVF().Memoria()), 1.0);
  EXPECT_GT(Cache_Celdas_MPVF().Memoria(), 0);
  Pon_Creador_MPVF(nullptr);
  Pon_Creador_Mapa_Vectorial(nullptr);
  Pon_Memoria_Cache_Vectorial(nullptr);
  polilineas::Pon_Pintor_Flechas_Nombre(nullptr);
}

// Layer ids beyond the records' 14 bits are renumbered in the map's layers,
// and the cells name the renumbered layer.
TEST_F(MPVF, LargeLayerIdsAreRenumbered) {
  Fuente f;
  f.cjto.Capas.Anyade_Capa(20001, true, 0, nullptr, nullptr, -1);
  Marco(f, 0, 0, 1000, 1000);
  auto& l = f.Linea({{100, 100}, {900, 900}});
  l.Num_Capa = 20001;
  l.Capa = f.cjto.Capas.Busca_Capa(20001);
  TParamsCreateVect plan;
  plan.Capas.push_back({0.00001, 1000, 1, 1});
  DString e;
  const std::string nombre = dir.File("ids.mpvf");
  ASSERT_TRUE(Crea_MPVF(f.cjto, nombre.c_str(), plan, e, nullptr)) << e.Texto();
  TMapaVectorialFast m(nullptr);
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false)) << e.Texto();
  auto c = m.Niveles[0]->Celda(0, 0);
  ASSERT_TRUE(c);
  EXPECT_EQ(m.Capas->Busca_Capa(20001), nullptr);
  bool hallada = false;
  for (const TPolilineaFast& p : c->Polilineas)
    if (p.Id() == 2) {
      hallada = true;
      ASSERT_NE(p.Capa, nullptr);
      EXPECT_NE(p.Capa->Id, 12);
      EXPECT_LE(p.Capa->Id, 0x3FFF);
    }
  EXPECT_TRUE(hallada);
}

// A view on a picture, with its pixels.
class Vista_Imagen : public Vista {
 public:
  Vista_Imagen(const TProyeccion& p, int ancho, int alto) : Vista(p, ancho, alto) {
    imagen_.Crea(ancho, alto);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, ancho + 2, alto + 2));
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen_.Datos_Dib();
    const uint8_t* q = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(q[2], q[1], q[0]);
  }

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

// A red road across the map lands on the pixel row its coordinates give, and
// nothing else is drawn.
TEST_F(MPVF, RoadIsDrawnWhereItLies) {
  Fuente f;
  const uint32_t rojo = 0x0000FF;
  f.cjto.Capas.Anyade_Capa(7, true, 0, &rojo, &rojo, -1)->Atributos.Ancho_Pixels = 3;
  Marco(f, 0, 0, 1000, 1000);
  auto& l = f.Linea({{50, 400}, {950, 400}});
  l.Num_Capa = 7;
  l.Capa = f.cjto.Capas.Busca_Capa(7);
  TParamsCreateVect plan;
  plan.Capas.push_back({0.00001, 1000, 3, 3});
  DString e;
  const std::string nombre = dir.File("rojo.mpvf");
  ASSERT_TRUE(Crea_MPVF(f.cjto, nombre.c_str(), plan, e, nullptr)) << e.Texto();
  TMapaVectorialFast m(nullptr);
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false)) << e.Texto();
  Vista_Imagen v(m.Proyeccion, 200, 200);
  TPuntoCoord a, b;
  ASSERT_TRUE(m.De_Mapa(0, 0, a));
  ASSERT_TRUE(m.De_Mapa(1000, 1000, b));
  v.Zoom_Rect_Coord(TRectCoord(a, b), false);
  m.Pinta_Mapa(v);
  TPuntoCoord medio;
  ASSERT_TRUE(m.De_Mapa(500, 400, medio));
  TPointIG pm;
  ASSERT_TRUE(v.Coord_a_Pixel(medio, pm));
  int rojos = 0, fuera = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (v.Pixel(x, y) == TColorIG::TColorIG_RGB(255, 0, 0)) {
        ++rojos;
        if (std::abs(y - pm.y) > 2) ++fuera;
      }
  EXPECT_GT(rojos, 3 * 150);  // 900 m of 3-pixel road at about 5 m per pixel
  EXPECT_EQ(fuera, 0);
  EXPECT_EQ(v.Pixel(pm.x, pm.y), TColorIG::TColorIG_RGB(255, 0, 0));
}

// The same roads burnt by GDAL's gdal_rasterize on the same pixel grid: every
// pixel it burns is red in our picture (within a pixel: a 3-pixel road covers a
// 1-pixel burn), and none of our red pixels lies more than 2 pixels from one
// of its.
TEST_F(MPVF, RoadsLandOnGdalRasterizePixels) {
  if (std::system("command -v gdal_rasterize >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal_rasterize (gdal-bin) missing";
  Fuente f;
  const uint32_t rojo = 0x0000FF;
  f.cjto.Capas.Anyade_Capa(7, true, 0, &rojo, &rojo, -1)->Atributos.Ancho_Pixels = 3;
  Marco(f, 0, 0, 1000, 1000);
  const std::vector<std::vector<vector2D>> carreteras = {
      {{50, 400}, {950, 400}}, {{100, 100}, {900, 850}}, {{200, 950}, {500, 600}, {520, 150}, {980, 120}}};
  std::string geojson = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (size_t i = 0; i < carreteras.size(); ++i) {
    auto& l = f.Linea(carreteras[i]);
    l.Num_Capa = 7;
    l.Capa = f.cjto.Capas.Busca_Capa(7);
    geojson += std::string(i ? "," : "") + "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
    for (size_t j = 0; j < carreteras[i].size(); ++j)
      geojson += (j ? ",[" : "[") + std::to_string(carreteras[i][j].x) + "," + std::to_string(carreteras[i][j].y) + "]";
    geojson += "]}}";
  }
  geojson += "]}";
  TParamsCreateVect plan;
  plan.Capas.push_back({0.00001, 1000, 3, 3});
  DString e;
  const std::string nombre = dir.File("gdal.mpvf");
  ASSERT_TRUE(Crea_MPVF(f.cjto, nombre.c_str(), plan, e, nullptr)) << e.Texto();
  TMapaVectorialFast m(nullptr);
  ASSERT_TRUE(m.Lee_Fichero(nombre.c_str(), e, false)) << e.Texto();
  constexpr int N = 200;
  Vista_Imagen v(m.Proyeccion, N, N);
  TPuntoCoord a, b;
  ASSERT_TRUE(m.De_Mapa(0, 0, a));
  ASSERT_TRUE(m.De_Mapa(1000, 1000, b));
  v.Zoom_Rect_Coord(TRectCoord(a, b), false);
  m.Pinta_Mapa(v);

  // The picture's pixel grid in map units, from where two map points land.
  TPointIG p0, p1;
  ASSERT_TRUE(v.Coord_a_Pixel(a, p0));
  ASSERT_TRUE(v.Coord_a_Pixel(b, p1));
  const double escala = (p1.x - p0.x) / 1000.0;  // pixels per map unit
  ASSERT_GT(escala, 0.1);
  ASSERT_NEAR((p0.y - p1.y) / 1000.0, escala, 0.01) << "square pixels";
  const double x0 = -p0.x / escala, y1 = p0.y / escala;
  test::Write_File(dir.File("c.geojson"), geojson);
  char orden[1024];
  std::snprintf(orden, sizeof orden,
                "gdal_rasterize -q -burn 255 -ot Byte -of ENVI -te %.6f %.6f %.6f %.6f -ts %d %d '%s' '%s' >/dev/null 2>&1",
                x0, y1 - N / escala, x0 + N / escala, y1, N, N, dir.File("c.geojson").c_str(), dir.File("c.bin").c_str());
  ASSERT_EQ(std::system(orden), 0) << orden;
  const std::string quemado = test::Read_File(dir.File("c.bin"));
  ASSERT_EQ(quemado.size(), size_t(N * N));
  auto es_suyo = [&](int x, int y) { return x >= 0 && y >= 0 && x < N && y < N && quemado[size_t(y * N + x)] != 0; };
  auto es_rojo = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < N && y < N && v.Pixel(x, y) == TColorIG::TColorIG_RGB(255, 0, 0);
  };
  auto cerca = [](int x, int y, int r, const auto& pred) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (pred(x + dx, y + dy)) return true;
    return false;
  };
  int suyos = 0, sin_rojo = 0, rojos = 0, lejos = 0;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      if (es_suyo(x, y)) {
        ++suyos;
        if (!cerca(x, y, 1, es_rojo)) ++sin_rojo;
      }
      if (es_rojo(x, y)) {
        ++rojos;
        if (!cerca(x, y, 2, es_suyo)) ++lejos;
      }
    }
  EXPECT_GT(suyos, 400);
  EXPECT_EQ(sin_rojo, 0) << "of " << suyos << " burnt pixels";
  EXPECT_GT(rojos, 2 * suyos);
  EXPECT_EQ(lejos, 0) << "of " << rojos << " red pixels";
}

}  // namespace
