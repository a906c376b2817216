// Short blocks from per-thread slabs: blocks apart from each other, slabs given back
// once empty whichever thread frees, and the strings and XML trees built on them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Bloques_breves.h"
#include "Dstring.h"
#include "Test_util.h"
#include "Xml_qor.h"

TEST(BloquesBreves, BlocksAreApartAlignedAndTheirSlabsGoBackOnceEmpty) {
  const long antes = Losas_Bloques_Breves();
  std::thread([&] {
    struct Bloque {
      unsigned char* p;
      size_t n;
      unsigned char marca;
    };
    std::vector<Bloque> bloques;
    const size_t tamanos[] = {1, 7, 8, 9, 24, 32, 40, 100, 128};
    unsigned char marca = 0;
    // Enough of each size to fill several slabs.
    for (int i = 0; i < 3000; ++i)
      for (size_t n : tamanos) {
        auto* p = static_cast<unsigned char*>(Toma_Bloque_Breve(n));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        std::memset(p, ++marca, n);
        bloques.push_back({p, n, marca});
      }
    EXPECT_GT(Losas_Bloques_Breves(), antes + 9 * 2);
    for (const Bloque& b : bloques)
      for (size_t i = 0; i < b.n; ++i) ASSERT_EQ(b.p[i], b.marca);
    for (const Bloque& b : bloques) Deja_Bloque_Breve(b.p);
    Deja_Bloque_Breve(nullptr);
    // The slabs still being filled are held until the thread lets them go.
    EXPECT_GT(Losas_Bloques_Breves(), antes);
  }).join();
  EXPECT_EQ(Losas_Bloques_Breves(), antes);
  EXPECT_THROW(Toma_Bloque_Breve(kMaximo_Bloque_Breve + 1), std::bad_alloc);
}

TEST(BloquesBreves, BlocksFreedOnOtherThreadsWhileTheirOwnerStillTakes) {
  const long antes = Losas_Bloques_Breves();
  constexpr int kHilos = 4;
  constexpr int kPorHilo = 20000;
  std::vector<std::vector<void*>> tomados(kHilos);
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h)
    hilos.emplace_back([&, h] {
      for (int i = 0; i < kPorHilo; ++i) {
        auto* p = static_cast<int*>(Toma_Bloque_Breve(sizeof(int) * 4));
        p[0] = h;
        p[3] = i;
        tomados[h].push_back(p);
      }
    });
  for (auto& t : hilos) t.join();
  hilos.clear();
  // Each thread frees another's blocks while taking new ones of its own.
  std::vector<std::vector<void*>> propios(kHilos);
  for (int h = 0; h < kHilos; ++h)
    hilos.emplace_back([&, h] {
      const auto& ajenos = tomados[(h + 1) % kHilos];
      for (int i = 0; i < kPorHilo; ++i) {
        const int* p = static_cast<const int*>(ajenos[size_t(i)]);
        EXPECT_EQ(p[0], (h + 1) % kHilos);
        EXPECT_EQ(p[3], i);
        Deja_Bloque_Breve(ajenos[size_t(i)]);
        propios[h].push_back(Toma_Bloque_Breve(16));
      }
    });
  for (auto& t : hilos) t.join();
  for (auto& v : propios)
    for (void* p : v) Deja_Bloque_Breve(p);
  EXPECT_EQ(Losas_Bloques_Breves(), antes);
}

// Blocks given back inside a batch are counted off their slab in runs: when
// the batch moves on to another slab of that size, and the last runs when the
// outermost batch ends. Blocks of several sizes and slabs, taken on one thread
// and given back on another, interleaved as a tree's are.
TEST(BloquesBreves, BlocksGivenBackInABatchReturnTheirSlabsAtItsEnd) {
  const long antes = Losas_Bloques_Breves();
  std::vector<void*> bloques;
  std::thread([&] {
    const size_t tamanos[] = {16, 24, 32, 40, 128};
    for (int i = 0; i < 5000; ++i)
      for (size_t n : tamanos) bloques.push_back(Toma_Bloque_Breve(n));
  }).join();
  const long llenas = Losas_Bloques_Breves();
  EXPECT_GT(llenas, antes + 5 * 2);
  std::thread([&] {
    {
      TLoteBloquesBreves lote;
      {
        TLoteBloquesBreves anidado;
        for (size_t i = 0; i < bloques.size() / 2; ++i) Deja_Bloque_Breve(bloques[i]);
      }
      for (size_t i = bloques.size() / 2; i < bloques.size(); ++i) Deja_Bloque_Breve(bloques[i]);
      Deja_Bloque_Breve(nullptr);
      // Every block is back: the slabs left behind went back as the batch
      // moved on, the last one of each size is held while the batch lives.
      EXPECT_EQ(Losas_Bloques_Breves(), antes + 5);
    }
    EXPECT_EQ(Losas_Bloques_Breves(), antes);
    // Outside a batch a block counts off its slab at once.
    Deja_Bloque_Breve(Toma_Bloque_Breve(8));
  }).join();
  EXPECT_EQ(Losas_Bloques_Breves(), antes);
}

TEST(BloquesBreves, ShortStringKeepsWhatAnAssignmentKeeps) {
  const std::string largo(200, 'x');
  struct Caso {
    std::string texto;
    int decimales;
  } casos[] = {{"", 1}, {"lat", 3}, {"2024-05-01T00:00:00Z", -1}, {largo, 5}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto.substr(0, 20));
    DString s("previous, longer than the new text of most cases");
    s.Pon_Decimales(c.decimales);
    DString nuevo;
    for (DString* d : {&s, &nuevo}) {
      d->Asigna_Breve(c.texto.data(), int(c.texto.size()));
      EXPECT_EQ(d->Vista(), c.texto);
      EXPECT_GE(d->Capacidad(), int(c.texto.size()) + 2);
    }
    // Past the terminator a new block reads as NUL, as every new block does.
    EXPECT_EQ(nuevo.Texto()[c.texto.size() + 1], 0);
    EXPECT_EQ(s.Decimales(), c.decimales);
    EXPECT_EQ(nuevo.Decimales(), 1);
    // Growing, copying and moving leave the text whole.
    nuevo.Anade_Texto(" and more");
    EXPECT_EQ(nuevo.Vista(), c.texto + " and more");
    DString copia(nuevo);
    DString movida(std::move(nuevo));
    EXPECT_EQ(copia, movida);
  }
  // Part of its own text.
  DString s;
  s.Asigna_Breve("abcdef", 6);
  s.Asigna_Breve(s.Texto() + 2, 3);
  EXPECT_EQ(s.Vista(), "cde");
}

TEST(BloquesBreves, TreeReadOnOneThreadAndDeletedOnAnotherGivesEverythingBack) {
  std::string doc = "<gpx><trk><trkseg>";
  for (int i = 0; i < 20000; ++i)
    doc += "<trkpt lat=\"46." + std::to_string(i) + "\" lon='7'><ele>" + std::to_string(i) +
           "</ele><time>2024-05-01T00:00:00Z</time></trkpt>";
  doc += "</trkseg></trk></gpx>";
  const long antes = Losas_Bloques_Breves();
  std::unique_ptr<TItemXML> raiz;
  std::thread([&] {
    raiz = std::make_unique<TItemXML>();
    TEstadoXML e;
    DString error;
    ASSERT_TRUE(e.Lee_Texto(doc, *raiz, error)) << error.Texto();
  }).join();
  ASSERT_NE(raiz, nullptr);
  const TItemXML* seg = raiz->Hijo(0)->Hijo(0);
  ASSERT_EQ(seg->Num_Hijos(), 20000);
  EXPECT_EQ(seg->Hijo(19999)->Valor_Hijo("ele"), "19999");
  EXPECT_EQ(seg->Hijo(123)->Valor_Hijo("lat"), "46.123");
  // Names are the one shared copy of each.
  EXPECT_EQ(seg->Hijo(5)->Nombre.Texto(), seg->Hijo(19000)->Nombre.Texto());
  EXPECT_EQ(seg->Hijo(5)->Busca("ele")->Nombre.Texto(), seg->Hijo(6)->Busca("ele")->Nombre.Texto());
  EXPECT_GT(Losas_Bloques_Breves(), antes);
  const long regiones = Regiones_Bloques_Breves();
  std::thread([&] { raiz.reset(); }).join();
  EXPECT_EQ(Losas_Bloques_Breves(), antes);
  // The emptied regions stay for the next tree, which needs no more of them.
  EXPECT_EQ(Regiones_Bloques_Breves(), regiones);
  std::thread([&] {
    TItemXML otra;
    TEstadoXML e;
    DString error;
    ASSERT_TRUE(e.Lee_Texto(doc, otra, error));
    EXPECT_EQ(Regiones_Bloques_Breves(), regiones);
  }).join();
  EXPECT_EQ(Losas_Bloques_Breves(), antes);
}

namespace {

std::string Gpx_De(int puntos) {
  std::string doc = "<gpx><trk><trkseg>\n";
  for (int i = 0; i < puntos; ++i)
    doc += "  <trkpt lat=\"46." + std::to_string(i) + "\" lon='7'><ele>" + std::to_string(i) +
           "</ele><time>2024-05-01T00:00:00Z</time></trkpt>\n";
  doc += "</trkseg></trk></gpx>\n";
  return doc;
}

}  // namespace

// Room made ready ahead of a tree: regions mapped at once that the tree then
// takes its slabs from (no region more is mapped while it fits), kept as
// emptied regions afterwards, and counted by the next preparation.
TEST(BloquesBreves, RoomMadeReadyAheadIsTakenByTheTreeAndKeptAfterwards) {
  const std::string doc = Gpx_De(2000);  // well under 4 regions of tree
  const long losas = Losas_Bloques_Breves();
  std::thread([&] {
    long regiones = 0;
    {
      TPreparaBloquesBreves p(size_t(16) << 20);
      regiones = Regiones_Bloques_Breves();
      EXPECT_GE(regiones, 8);  // 16 MiB: at least 8 regions, emptied ones counted
      TItemXML raiz;
      TEstadoXML e;
      DString error;
      ASSERT_TRUE(e.Lee_Texto(doc, raiz, error)) << error.Texto();
      EXPECT_EQ(raiz.Hijo(0)->Hijo(0)->Num_Hijos(), 2000);
      EXPECT_EQ(raiz.Hijo(0)->Hijo(0)->Hijo(1999)->Valor_Hijo("ele"), "1999");
      EXPECT_EQ(Regiones_Bloques_Breves(), regiones);
    }
    EXPECT_EQ(Regiones_Bloques_Breves(), regiones);
  }).join();
  EXPECT_EQ(Losas_Bloques_Breves(), losas);
  // The regions already there, all emptied once the thread has ended, are
  // enough for the same room again.
  const long regiones = Regiones_Bloques_Breves();
  std::thread([&] {
    TPreparaBloquesBreves otra(size_t(16) << 20);
    EXPECT_EQ(otra.Preparadas(), 0);
    EXPECT_EQ(Regiones_Bloques_Breves(), regiones);
  }).join();
}

// A file big enough to have its room made ready reads as the same text does.
TEST(BloquesBreves, BigFileReadsWithItsRoomMadeReady) {
  test::Temp_Dir dir;
  const std::string doc = Gpx_De(100000);  // about 9 MB
  ASSERT_GE(doc.size(), size_t(8) << 20);
  const std::string nombre = dir.File("grande.gpx");
  test::Write_File(nombre, doc);
  const long losas = Losas_Bloques_Breves();
  std::thread([&] {
    TItemXML de_fichero, de_texto;
    TEstadoXML e;
    DString error;
    ASSERT_TRUE(e.Lee_Fichero(nombre.c_str(), de_fichero, error)) << error.Texto();
    ASSERT_TRUE(e.Lee_Texto(doc, de_texto, error)) << error.Texto();
    EXPECT_EQ(TEstadoXML::Texto_Documento(de_fichero), TEstadoXML::Texto_Documento(de_texto));
    EXPECT_EQ(de_fichero.Hijo(0)->Hijo(0)->Num_Hijos(), 100000);
  }).join();
  EXPECT_EQ(Losas_Bloques_Breves(), losas);
}
