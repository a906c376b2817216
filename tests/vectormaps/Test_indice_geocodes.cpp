// The place-name index: its section byte for byte against the layout table,
// place and street searches with their next letters, the address of a point
// on a road, and damaged sections refused without hanging.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Indice_prueba.h"
#include "Test_util.h"
#include "Thread_qor.h"

namespace {

using indice_prueba::X_Carretera;
using indice_prueba::Y_Carretera;

std::string Escrito(TIndiceGeoCodesMPVF& ix) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  EXPECT_TRUE(ix.Graba(f, 1));
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string s(d, size_t(n));
  std::free(d);
  return s;
}

// An index read from a file holding `bytes` (with a byte before them, so
// positions inside the file matter), in either reading mode.
struct Leido {
  test::Temp_Dir dir;
  TFicheroQOR f;
  TCriticalSectionQOR cerrojo;
  std::unique_ptr<TIndiceGeoCodesMPVF> ix;
  bool ok = false;
  Leido(const std::string& bytes, TRedMapa* red, bool bajo_demanda) {
    test::Write_File(dir.File("ix.bin"), "X" + bytes);
    EXPECT_TRUE(f.Abre(dir.File("ix.bin").c_str(), MODO_LEER | MODO_BINARIO | MODO_HANDLE));
    f.Salta(1);
    ix = std::make_unique<TIndiceGeoCodesMPVF>(red);
    ok = ix->Lee(f, bajo_demanda, 0, &cerrojo);
  }
};

TGeoCode Consulta(const char* lugar, const char* calle = "", int numero = -1) {
  TGeoCode g;
  g.Localidad = lugar;
  g.Calle = calle;
  g.Numero = numero;
  return g;
}

TEST(IndiceGeoCodes, WritesTheSectionOfTheLayoutTable) {
  auto p = indice_prueba::Crea();
  TIndiceGeoCodesMPVF ix(p.red.get());
  ix.Construye(p.tipos, p.areas, p.bloques);
  const std::string a_mano = indice_prueba::Seccion(p);
  EXPECT_EQ(Escrito(ix), a_mano);
  EXPECT_EQ(ix.Tamano_Seccion(), int32_t(a_mano.size()));
  // Read back in both modes and written again: the same bytes.
  for (bool demanda : {false, true}) {
    Leido l(a_mano, p.red.get(), demanda);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.f.Posicion64(), int64_t(a_mano.size()) + 1) << "the file is left after the section";
    EXPECT_EQ(l.ix->Num_Areas(), 6);
    EXPECT_EQ(l.ix->Num_Bloques(), 3);
    EXPECT_EQ(l.ix->Num_Cadenas(), 2);
    EXPECT_EQ(Escrito(*l.ix), a_mano);
  }
}

TEST(IndiceGeoCodes, PlaceSearchGivesNextLettersInCodeOrder) {
  auto p = indice_prueba::Crea();
  for (bool demanda : {false, true}) {
    Leido l(indice_prueba::Seccion(p), p.red.get(), demanda);
    ASSERT_TRUE(l.ok);
    struct Caso {
      const char* tecleado;
      int maximo;
      const char* letras_antes;
      bool hay;
      int resultados;
      const char* letras;
    } casos[] = {
        {"BAR", 2, "", true, 0, "CR"},        // more matches than the maximum: only the letters
        {"BAR", 5, "", true, 3, "CR"},        // BARCELONA, BARCO, BARRIO
        {"", 2, "", true, 0, "BMS"},          // every place: their first letters
        {"barcelonas", 5, "", true, 1, ""},   // longer than the name it begins with
        {"BAR", 5, "x", true, 3, "xCR"},      // the letters are appended
        {"Z", 5, "", false, 0, ""},
    };
    for (const Caso& c : casos) {
      VectorP<TGeoCode> r(4, 4, true);
      DString letras = c.letras_antes;
      EXPECT_EQ(l.ix->Busca_Lugares(Consulta(c.tecleado), r, c.maximo, letras), c.hay) << c.tecleado;
      EXPECT_EQ(r.Num_Elems(), c.resultados) << c.tecleado;
      EXPECT_STREQ(letras.Texto(), c.letras) << c.tecleado;
    }
    VectorP<TGeoCode> r(4, 4, true);
    DString letras;
    TGeoCode q = Consulta("BARCEL");
    q.Pais = "ES";
    q.Valor_1 = 7;
    ASSERT_TRUE(l.ix->Busca_Lugares(q, r, 5, letras));
    ASSERT_EQ(r.Num_Elems(), 1);
    const TGeoCode& g = r.Elem(0);
    EXPECT_STREQ(g.Localidad.Texto(), "BARCELONA");
    EXPECT_STREQ(g.Pais.Texto(), "ES") << "copied from the query";
    EXPECT_EQ(g.Valor_1, 7);
    EXPECT_NEAR(g.Coord.Longitud, 2.1, 1e-6) << "the centre of the box";
    EXPECT_NEAR(g.Coord.Latitud, 41.1, 1e-6);
    EXPECT_STREQ(letras.Texto(), "O");
  }
}

TEST(IndiceGeoCodes, StreetSearchFindsEveryBlockAndEntry) {
  auto p = indice_prueba::Crea();
  for (bool demanda : {false, true}) {
    Leido l(indice_prueba::Seccion(p), p.red.get(), demanda);
    ASSERT_TRUE(l.ok);
    struct Caso {
      const char* lugar;
      const char* calle;
      int numero;
      bool hay;
      const char* texto;  // of the first result
      int carretera;      // whose node gives the coordinate
      const char* letras;
    } casos[] = {
        {"BARCELONA", "D", 150, true, "Avinguda DIAGONAL", 21, "I"},
        {"BARCELONA", "diag", 250, true, "Avinguda DIAGONAL", 22, "O"},
        {"BARCELONA", "DIAGONAL", 999, true, "Avinguda DIAGONAL", 20, ""},  // outside every section: the first
        {"BARCELONA", "MALL", -1, true, "Calle MALLORCA", 30, "O"},         // the last entry of its block
        {"BARCELONA", "AR", -1, true, "Calle ARAGO", 10, "A"},              // the first block
        {"MADRID", "GRAN", -1, true, "GRAN VIA", 41, " "},                  // the last block; type not in the table
        {"SOL", "MAY", -1, true, "Calle MAYOR", 50, "O"},
        {"BARCELONA", "Q", -1, false, nullptr, 0, ""},
        {"Barcelona", "D", -1, false, nullptr, 0, "keep"},  // the place must match exactly
    };
    for (const Caso& c : casos) {
      VectorP<TGeoCode> r(4, 4, true);
      DString letras = "keep";
      EXPECT_EQ(l.ix->Busca_Lugares(Consulta(c.lugar, c.calle, c.numero), r, 5, letras), c.hay) << c.calle;
      EXPECT_STREQ(letras.Texto(), c.letras) << c.calle;
      if (!c.hay) {
        EXPECT_EQ(r.Num_Elems(), 0);
        continue;
      }
      ASSERT_EQ(r.Num_Elems(), 1) << c.calle;
      EXPECT_STREQ(r.Elem(0).Calle.Texto(), c.texto);
      EXPECT_STREQ(r.Elem(0).Localidad.Texto(), c.lugar);
      EXPECT_NEAR(r.Elem(0).Coord.Longitud, X_Carretera(c.carretera), 1e-4) << c.calle;
      EXPECT_NEAR(r.Elem(0).Coord.Latitud, Y_Carretera(c.carretera), 1e-4) << c.calle;
    }
    // More streets than the maximum: none, and the letters.
    VectorP<TGeoCode> r(4, 4, true);
    DString letras;
    EXPECT_TRUE(l.ix->Busca_Lugares(Consulta("BARCELONA", "A"), r, 0, letras));
    EXPECT_EQ(r.Num_Elems(), 0);
    EXPECT_STREQ(letras.Texto(), "R");
  }
}

TEST(IndiceGeoCodes, AddressOfAPointOnARoad) {
  auto p = indice_prueba::Crea();
  for (bool demanda : {false, true}) {
    Leido l(indice_prueba::Seccion(p), p.red.get(), demanda);
    ASSERT_TRUE(l.ok);
    struct Caso {
      double x, y;
      int id;
      double t;
      bool hay;
      const char* lugar;
      int numero;
      const char* calle;
    } casos[] = {
        {2.1, 41.1, 22, 0.5, true, "BARCELONA", 250, "Avinguda DIAGONAL"},
        {2.1, 41.1, 22, 1.5, true, "BARCELONA", 300, "Avinguda DIAGONAL"},  // t above 1: the end number
        {2.1, 41.1, 22, -0.5, true, "BARCELONA", 200, "Avinguda DIAGONAL"},  // t below 0: the first
        {2.1, 41.1, 30, 0.25, true, "BARCELONA", 21, "Calle MALLORCA"},      // the last entry of its block
        {2.4, 41.2, 41, 0, true, "MADRID", 10, "GRAN VIA"},                  // last entry, last block
        {2.5, 41.2, 40, 0, true, "MADRID", 1, "Calle ALCALA"},               // two places: the first holding it
        {2.5, 41.2, 50, 1, true, "SOL", 9, "Calle MAYOR"},
        {2.1, 41.1, 41, 0, false, "", -1, ""},                                // not a road of the place
        {9.0, 9.0, 22, 0, false, "", -1, ""},
    };
    for (const Caso& c : casos) {
      TGeoCode g;
      EXPECT_EQ(l.ix->Direccion_Punto(TPuntoCoord(c.x, c.y), c.id, c.t, "", g), c.hay) << c.id;
      EXPECT_STREQ(g.Localidad.Texto(), c.lugar) << c.id;
      EXPECT_EQ(g.Numero, c.numero) << c.id;
      EXPECT_STREQ(g.Calle.Texto(), c.calle) << c.id;
    }
    TGeoCode g;
    ASSERT_TRUE(l.ix->Direccion_Punto(TPuntoCoord(2.1, 41.1), 20, 0, "Diagonal", g));
    EXPECT_STREQ(g.Calle.Texto(), "Diagonal") << "the caller's street name wins";
  }
}

TEST(IndiceGeoCodes, OneBlockIsSearched) {
  auto p = indice_prueba::Crea();
  p.bloques = {p.bloques[1]};
  Leido l(indice_prueba::Seccion(p), p.red.get(), true);
  ASSERT_TRUE(l.ok);
  VectorP<TGeoCode> r(4, 4, true);
  DString letras;
  EXPECT_TRUE(l.ix->Busca_Lugares(Consulta("BARCELONA", "M"), r, 5, letras));
  ASSERT_EQ(r.Num_Elems(), 1);
  TGeoCode g;
  EXPECT_TRUE(l.ix->Direccion_Punto(TPuntoCoord(2.1, 41.1), 30, 1, nullptr, g));
  EXPECT_EQ(g.Numero, 80);
}

TEST(IndiceGeoCodes, DamagedSectionsAreRefused) {
  auto p = indice_prueba::Crea();
  const std::string bueno = indice_prueba::Seccion(p);
  auto con = [&](size_t pos, const std::string& bytes) {
    std::string s = bueno;
    s.replace(pos, bytes.size(), bytes);
    return s;
  };
  auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  {
    // Block 0's inflated and compressed sizes where the case below expects them.
    int32_t inflado = 0, comprimido = 0;
    std::memcpy(&inflado, bueno.data() + 45 + 19 + 600 + 24, 4);
    std::memcpy(&comprimido, bueno.data() + 45 + 19 + 600 + 28, 4);
    ASSERT_GT(comprimido, 0);
    ASSERT_GE(inflado, comprimido);
    ASSERT_LT(inflado, 1000);
  }
  const struct {
    const char* que;
    std::string bytes;
  } casos[] = {
      {"version 3", con(0, i32(3))},
      {"descriptor size 35", con(12, i32(35))},
      {"area size 0", con(16, i32(0))},
      {"marker 5", con(20, std::string(1, '\5'))},
      {"string count past the end", con(25, i32(1 << 28))},
      {"area count past the end", con(29, i32(1 << 24))},
      {"block count past the end", con(37, i32(1 << 24))},
      {"negative block count", con(37, i32(-1))},
      {"inflated total below the blocks", con(41, i32(10))},
      // Header total and block 0 (the directory follows 45 header bytes, the
      // two street types and six areas of 100 bytes) raised together past
      // what its compressed bytes can inflate to: refused before any memory
      // is asked for it.
      {"a block larger than zlib can inflate", [&] {
         std::string s = con(41, i32(1 << 30));
         s.replace(45 + 19 + 600 + 24, 4, i32(1 << 29));
         return s;
       }()},
  };
  for (const auto& c : casos)
    for (bool demanda : {false, true}) {
      Leido l(c.bytes, p.red.get(), demanda);
      EXPECT_FALSE(l.ok) << c.que;
    }
  // Cut at every byte: refused, nothing read past the end.
  for (size_t n = 0; n < bueno.size(); ++n) {
    Leido l(bueno.substr(0, n), p.red.get(), false);
    EXPECT_FALSE(l.ok) << n;
  }
}

TEST(IndiceGeoCodes, AnEntryOfSizeZeroEndsItsBlock) {
  auto p = indice_prueba::Crea();
  // The second entry of block 1 (MALLORCA) claims 0 bytes.
  const std::string s = indice_prueba::Seccion(p, [](int b, std::string& x) {
    if (b != 1) return;
    const size_t primera = size_t(uint8_t(x[0])) | size_t(uint8_t(x[1])) << 8;
    x[primera] = 0;
    x[primera + 1] = 0;
  });
  for (bool demanda : {false, true}) {
    Leido l(s, p.red.get(), demanda);
    ASSERT_TRUE(l.ok);
    VectorP<TGeoCode> r(4, 4, true);
    DString letras;
    EXPECT_FALSE(l.ix->Busca_Lugares(Consulta("BARCELONA", "MALL"), r, 5, letras));
    EXPECT_TRUE(l.ix->Busca_Lugares(Consulta("BARCELONA", "DIAG"), r, 5, letras));
    TGeoCode g;
    EXPECT_FALSE(l.ix->Direccion_Punto(TPuntoCoord(2.1, 41.1), 30, 0, "", g));
  }
}

TEST(IndiceGeoCodes, SearchesFromSeveralThreadsOnDemand) {
  auto p = indice_prueba::Crea();
  Leido l(indice_prueba::Seccion(p), p.red.get(), true);
  ASSERT_TRUE(l.ok);
  std::vector<std::thread> hilos;
  std::atomic<int> fallos{0};
  for (int h = 0; h < 4; ++h)
    hilos.emplace_back([&, h] {
      for (int i = 0; i < 200; ++i) {
        VectorP<TGeoCode> r(4, 4, true);
        DString letras;
        const bool ok = (h % 2) ? l.ix->Busca_Lugares(Consulta("MADRID", "GRAN"), r, 5, letras)
                                : l.ix->Busca_Lugares(Consulta("BARCELONA", "DIAG"), r, 5, letras);
        if (!ok || r.Num_Elems() != 1) ++fallos;
        TGeoCode g;
        if (!l.ix->Direccion_Punto(TPuntoCoord(2.1, 41.1), 22, 0.5, "", g) || g.Numero != 250) ++fallos;
      }
    });
  for (auto& t : hilos) t.join();
  EXPECT_EQ(fallos.load(), 0);
}

}  // namespace

namespace {

TEST(IndiceGeoCodes, ReadsTheTypedQuery) {
  const struct {
    const char* texto;
    const char* lugar;
    const char* calle;
    int numero;
  } casos[] = {
      {"BARCELONA", "BARCELONA", "", -1},
      {"  Bar ", "Bar", "", -1},
      {"BARCELONA, DIAGONAL 150", "BARCELONA", "DIAGONAL", 150},
      {"BARCELONA,GRAN VIA", "BARCELONA", "GRAN VIA", -1},
      {"VILA, CARRER 12 B", "VILA", "CARRER 12 B", -1},
      {"", "", "", -1},
  };
  for (const auto& c : casos) {
    TGeoCode g;
    g.Calle = "old";
    Lee_Consulta_Lugar(c.texto, g);
    EXPECT_STREQ(g.Localidad.Texto(), c.lugar) << c.texto;
    EXPECT_STREQ(g.Calle.Texto(), c.calle) << c.texto;
    EXPECT_EQ(g.Numero, c.numero) << c.texto;
  }
}

}  // namespace
