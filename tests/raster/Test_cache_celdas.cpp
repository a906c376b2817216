// The raster cell caches, their loader threads, the cached viewer over a
// wrapped viewer and the disk cache of cell images.
//
// The wrapped viewer here renders a known pattern, can hold its loads at a
// gate, counts how many run at once and notices a load that would outlive
// it: the viewers are deleted while their loads run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "Avisos.h"
#include "Cache_celdas.h"
#include "Config_util.h"
#include "Dib_formato.h"
#include "Jpeg_png_ig.h"
#include "Monitor_proc.h"
#include "Objetos_idc.h"
#include "Rmap.h"
#include "Rmap_prueba.h"
#include "Visor_cache.h"

namespace {

// The colour depends on the full-resolution coordinates alone, so a test can tell from a drawn
// pixel which source pixel it came from. Each channel wraps at 256: at (999, 699) the red is 333 -
// 256 = 77.
TColorIG Color_De(int X, int Y) { return TColorIG::TColorIG_RGB(uint8_t(X / 3), uint8_t(Y * 7), uint8_t(X + Y)); }

// What the wrapped viewers saw, shared across their threads.
struct TRegistroFalso {
  // en_curso counts the loads running now and maximo the most seen at once. tras_borrar counts
  // viewers destroyed with a load still inside them, and vivos the viewers that exist.
  std::atomic<int> en_curso{0}, maximo{0}, llamadas{0}, tras_borrar{0}, vivos{0};
  std::atomic<bool> puerta_cerrada{false};
  std::atomic<int> retardo_ms{0};
  // A plain field, not an atomic: loads read it only once they have seen the gate closed, so a
  // test must set it before closing the gate. Left at its default it matches no running thread,
  // and every load waits.
  std::thread::id hilo_libre;  // loads on this thread pass the gate
  // Guards zonas. Tests that read or clear the list without it do so with an unthreaded viewer,
  // whose loads have ended by then.
  std::mutex mutex;
  std::vector<TRectIG> zonas;
};

class TVisorFalso : public TVisorGrandesBitmaps {
 public:
  // A negative alto describes a top-down image and a positive one a bottom-up image. The sign is
  // carried into each bitmap that Lee_Zona creates.
  TVisorFalso(TRegistroFalso& r, int ancho, int alto, int bits = 24) : r_(r), ancho_(ancho), alto_(alto), bits_(bits) {
    r_.vivos.fetch_add(1);
  }
  ~TVisorFalso() override {
    // A load still running here would read a deleted viewer.
    if (r_.en_curso.load() != 0) r_.tras_borrar.fetch_add(1);
    r_.vivos.fetch_sub(1);
  }
  void Cierra() override {}
  // The size reaches the base class fields only here, so a viewer has to be opened before its
  // zones or pixels are asked for.
  bool Abre(const char*, DString&, bool) override {
    Ancho = ancho_;
    Alto = alto_;
    return true;
  }
  bool Es_Pequena() const override { return false; }
  int Bits_Por_Pixel() const override { return bits_; }
  // The length of the text comes back as y, which lets a test see that its own text got through
  // the wrapper: "abcd" gives 4.
  bool Coords_Localizacion(const char* texto, double& x, double& y) override {
    x = 1.5;
    y = std::strlen(texto);
    return true;
  }
  int Tipo_Fuente() override { return 7; }
  // Stores each tile it serves where the disk cache says, as a PNG file.
  bool guarda = false;
  // Counts itself in, records the zone, waits out the delay and the gate, then paints the pattern
  // by nearest neighbour and counts itself out. The early return comes before the counting, so
  // en_curso stays balanced on each path.
  bool Lee_Zona(const TRectIG& o, const TRectIG& d, TParamsSubTDib* p) override {
    if (!p || !p->bitmap) return false;
    const int n = r_.en_curso.fetch_add(1) + 1;
    // Raises maximo to n without a lock. A failed exchange reloads m with the value another thread
    // stored, and the loop ends as soon as that value is at least n.
    for (int m = r_.maximo.load(); n > m && !r_.maximo.compare_exchange_weak(m, n);) {
    }
    r_.llamadas.fetch_add(1);
    {
      // The lock ends with this block, before the waits below. Holding it through them would make
      // the other loads queue here, and they would never overlap at the gate.
      std::lock_guard<std::mutex> l(r_.mutex);
      r_.zonas.push_back(o);
    }
    // Without a monitor a load cannot be cancelled and leaves the waits only through the delay
    // running out or the gate opening.
    auto cancelado = [&] { return p->monitor && p->monitor->Cancelado(); };
    // The delay is cut into 2 ms steps so that a cancellation is noticed quickly. A delay of 15
    // takes eight steps, about 16 ms.
    for (int t = 0; t < r_.retardo_ms.load() && !cancelado(); t += 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Cancellation also lets a load out of the gate; otherwise deleting a viewer while the gate is
    // closed would wait forever for its loads.
    while (r_.puerta_cerrada.load() && std::this_thread::get_id() != r_.hilo_libre && !cancelado())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    bool ok = !cancelado();
    if (ok) {
      const int w = d.Ancho(), h = d.Alto();
      // The height keeps the sign of the source image, so the row order in memory is the one the
      // wrapper has to deal with.
      ok = p->bitmap->Crea(w, alto_ < 0 ? -h : h, bits_);
      // Source pixels per destination pixel. A 1024 wide zone drawn 256 wide gives 4, so
      // destination column 10 takes source column left + 40.
      const double sx = double(o.Ancho()) / w, sy = double(o.Alto()) / h;
      for (int y = 0; ok && y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // With 8 bits there are no colours to compare, just the low byte of the source column as
          // the index.
          if (bits_ == 8)
            p->bitmap->Pon_Indice(x, y, (o.left + int(x * sx)) & 0xFF);
          else
            p->bitmap->Pon_Pixel(x, y, Color_De(o.left + int(x * sx), o.top + int(y * sy)));
        }
      p->estado = 1;
      // The extension is changed on a copy, so the caller's name stays as it was. A failed write
      // does not fail the load: guardado_cache alone carries that result.
      if (ok && guarda && p->nombre_cache) {
        TStringNomFitx png(*p->nombre_cache);
        png.Cambia_Extension("png");
        DString e;
        p->guardado_cache = Graba_PNG(png.Texto(), *p->bitmap, e);
      }
    } else {
      p->error.Asigna_Texto("Canceled");
    }
    // Counted out after the last use of the bitmap and the parameters, so the check in the
    // destructor covers the whole load.
    r_.en_curso.fetch_sub(1);
    return ok;
  }

 private:
  // Held by reference, so the record must outlive each viewer. The tests use the fixture's member,
  // which is destroyed after the locals of the test body.
  TRegistroFalso& r_;
  int ancho_, alto_, bits_;
};

// Records the warnings sent while it lives.
class Avisos_Grabados {
 public:
  // The receiver captures this object and may be called from other threads, hence the lock around
  // codigos_. It is installed in the constructor body, when the mutex and the vector already
  // exist.
  Avisos_Grabados() {
    avisos::Reinicia_Repeticiones();
    anterior_ = Pon_Receptor_Avisos([this](int c, const char*, int) {
      std::lock_guard<std::mutex> l(m_);
      codigos_.push_back(c);
    });
  }
  // The earlier receiver goes back before the members are destroyed; a warning sent later would
  // otherwise reach a dead object.
  ~Avisos_Grabados() { Pon_Receptor_Avisos(anterior_); }
  int Cuenta(int codigo) {
    std::lock_guard<std::mutex> l(m_);
    return int(std::count(codigos_.begin(), codigos_.end(), codigo));
  }

 private:
  TReceptorAvisos anterior_;
  std::mutex m_;
  std::vector<int> codigos_;
};

// Gives each test a fresh configuration and an empty disk cache folder inside a temporary
// directory, by swapping the global config pointer. The cell caches themselves are shared by the
// tests, so these compare cell counts with the number found at the start.
class CacheCeldas : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    anterior_ = config;
    config = cfg_.get();
    cache_dir = dir.File("cache");
    std::filesystem::create_directory(cache_dir);
    config->CacheWebMaps.Set_Valor(cache_dir.c_str());
  }
  // Runs before the fixture's members are destroyed, so the global never points at the freed
  // configuration.
  void TearDown() override { config = anterior_; }
  // Draws the zone until every cell has arrived (or 20 seconds pass).
  static double Espera_Completa(TVisorGrandesBitmaps& v, const TRectIG& o, const TRectIG& d, TDibIG& destino) {
    // Each pass draws the zone again with new parameters and reads the completed fraction. On a
    // timeout the last fraction, below 1.0, is returned, and the caller's comparison with 1.0
    // fails.
    double c = 0;
    for (int i = 0; i < 2000 && c < 1.0; ++i) {
      TParamsSubTDib p;
      p.bitmap = &destino;
      v.Lee_Zona(o, d, &p);
      c = p.completado_medio;
      if (c < 1.0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return c;
  }
  test::Temp_Dir dir;
  std::string cache_dir;  // the disk cache's folder
  TRegistroFalso r;

 private:
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

// Makes a cell with a square 8-bit image, so its size follows from the side: 512 gives 512 x 512
// bytes, 256 KB. The tests hand the raw pointer to Anade and do not delete it themselves.
TCeldaRaster* Celda_RMAP(TVisorSenderixFormat_BASE& v, TCapaRaster_BASE& capa, int col, int ancho) {
  auto* c = new TCeldaRaster(&v, &capa, col, 0);
  c->Imagen->Crea(ancho, ancho, 8);
  c->Publica_Memoria_Imagen();
  return c;
}

// The same for the general cache. Cargada is set by hand because no loader ever fills these cells.
TCeldaRaster_GENERAL* Celda_General(TVisorSenderixFormat_BASE& v, TCapaRaster_BASE& capa, int col, int ancho) {
  auto* c = new TCeldaRaster_GENERAL(&v, &capa, col, 0);
  c->Imagen->Crea(ancho, ancho, 8);
  c->Publica_Memoria_Imagen();
  c->Cargada.store(true);
  return c;
}

}  // namespace

TEST(BlockerCelda, HoldsCountAndWarnsOnMisuse) {
  Avisos_Grabados avisos;
  TVisorSenderixFormat v;
  TCapaRaster_BASE capa(&v);
  TCeldaRaster a(&v, &capa, 0, 0), b(&v, &capa, 1, 0);
  {
    TBlockerCelda h(&a);
    EXPECT_EQ(a.blocked_use.load(), 1);
    // Blocking again without releasing raises warning 1211 and moves the holder to b, while a
    // keeps its count. The holder's destructor then releases b alone.
    h.Block(&b);  // a second cell with one holder
    EXPECT_EQ(avisos.Cuenta(1211), 1);
    EXPECT_EQ(a.blocked_use.load(), 1);
    EXPECT_EQ(b.blocked_use.load(), 1);
  }
  EXPECT_EQ(b.blocked_use.load(), 0);
  EXPECT_EQ(a.blocked_use.load(), 1);
  // Nobody holds a any more, so the count left over from the misuse is cleared by hand before the
  // cell is destroyed.
  a.blocked_use.store(0);
  TBlockerCelda h(&b);
  // The count is zeroed behind the holder's back. Libera then finds nothing to release, sends
  // warning 1210 and leaves the count at 0 instead of taking it to -1.
  b.blocked_use.store(0);
  h.Libera();
  EXPECT_EQ(avisos.Cuenta(1210), 1);
  EXPECT_EQ(b.blocked_use.load(), 0);
}

TEST_F(CacheCeldas, RmapCacheKeepsToHalfTheBudgetAndAThousandCells) {
  config->Maximum_MegaRAM_Cache_Maps.Set_Valor(4);
  TCacheCeldas& cache = Cache_Celdas_RMAP();
  // The cache outlives this test and may hold cells already, so the counts below are differences
  // from this number.
  const int antes = cache.Num_Celdas();
  TVisorSenderixFormat v;
  {
    // Declared before the holders in this block and so destroyed after them: the cells are
    // released before their layer goes. The check after the block shows that the layer takes its
    // cells out of the cache.
    TCapaRaster_BASE capa(&v);
    // 256 KB cells: (T - A) in whole megabytes stays at 2 up to 12 cells.
    for (int i = 0; i < 12; ++i) {
      cache.Anade(Celda_RMAP(v, capa, i, 512), &capa, 0, i);
      cache.Descarga_Antiguo();
    }
    EXPECT_EQ(cache.Num_Celdas() - antes, 12);
    TBlockerCelda retenida;
    ASSERT_NE(cache.Busca(&capa, 0, 0, retenida), nullptr);  // the oldest is held, and now the newest
    cache.Anade(Celda_RMAP(v, capa, 12, 512), &capa, 0, 12);
    cache.Descarga_Antiguo();
    EXPECT_EQ(cache.Num_Celdas() - antes, 12);
    TBlockerCelda b;
    EXPECT_NE(cache.Busca(&capa, 0, 0, b), nullptr);
    // Released before the next search uses the same holder, since blocking a second cell with it
    // would raise warning 1211.
    b.Libera();
    EXPECT_EQ(cache.Busca(&capa, 0, 1, b), nullptr);  // the least recently used went
    // Every cell held: nothing can go.
    std::vector<std::unique_ptr<TBlockerCelda>> todas;
    // Holds cells 2 to 12. With cell 0 in retenida and cell 13 in h13 that makes all 13 cells, so
    // the eviction below has no candidate.
    for (int i = 2; i <= 12; ++i) {
      todas.push_back(std::make_unique<TBlockerCelda>());
      cache.Busca(&capa, 0, i, *todas.back());
    }
    cache.Anade(Celda_RMAP(v, capa, 13, 512), &capa, 0, 13);
    TBlockerCelda h13;
    cache.Busca(&capa, 0, 13, h13);
    cache.Descarga_Antiguo();
    EXPECT_EQ(cache.Num_Celdas() - antes, 13);
  }
  EXPECT_EQ(cache.Num_Celdas(), antes);
  {
    TCapaRaster_BASE capa(&v);
    // Cells of one byte keep the memory far below the budget, so the limit on the number of cells
    // decides: the 1001st pushes one out.
    for (int i = 0; i < 1001; ++i) {
      cache.Anade(Celda_RMAP(v, capa, i, 1), &capa, 0, i);
      cache.Descarga_Antiguo();
    }
    EXPECT_EQ(cache.Num_Celdas() - antes, 1000);
  }
}

TEST_F(CacheCeldas, GeneralCacheEvictsAbove90AndDownTo108Percent) {
  Avisos_Grabados avisos;
  config->Maximum_MegaRAM_Cache_Maps.Set_Valor(100);
  TCacheCeldas_GENERAL& cache = Cache_Celdas_General();
  const int antes = cache.Num_Celdas();
  // The wrapper owns the viewer it is given and deletes it with itself. This one is not opened, as
  // the cells are made by hand and nothing is loaded through it.
  TVisorSenderixFormat_Cache v(new TVisorFalso(r, 10, 10), 64, 64, false, 0, false, false, false, 0);
  {
    TCapaRaster_BASE capa(&v);
    int n = 0;
    // n runs on between calls, so each cell gets a column of its own. The three calls make 90 + 5
    // + 16 = 111 cells, columns 0 to 110.
    auto anade = [&](int k) {
      for (int i = 0; i < k; ++i, ++n) cache.Anade(Celda_General(v, capa, n, 1024), &capa, 0, n);  // 1 MiB each
    };
    anade(90);
    cache.Descarga_Antiguo();
    EXPECT_EQ(cache.Num_Celdas() - antes, 90);  // 90 MB is not above 90 %
    anade(5);
    cache.Descarga_Antiguo();
    EXPECT_EQ(cache.Num_Celdas() - antes, 94);  // 95 MB: one victim
    anade(16);
    cache.Descarga_Antiguo();
    EXPECT_EQ(cache.Num_Celdas() - antes, 108);  // 110 MB: down to 108
    TBlockerCelda b;
    // One victim at 95 MB and two at 110 MB make three in all, columns 0, 1 and 2, which leaves
    // column 3 as the oldest.
    EXPECT_EQ(cache.Busca(&capa, 0, 2, b), nullptr);  // the oldest went first
    EXPECT_NE(cache.Busca(&capa, 0, 3, b), nullptr);
    b.Libera();
    // Nothing that may go: warning 1009.
    config->Maximum_MegaRAM_Cache_Maps.Set_Valor(1);
    std::vector<std::unique_ptr<TBlockerCelda>> todas;
    // Columns 0 to 2 are gone, so their holders stay empty; the other 108 cells are held. The
    // cache is then far over its 1 MB budget but can drop nothing.
    for (int i = 0; i < 111; ++i) {
      todas.push_back(std::make_unique<TBlockerCelda>());
      cache.Busca(&capa, 0, i, *todas.back());
    }
    cache.Descarga_Antiguo();
    EXPECT_EQ(avisos.Cuenta(1009), 1);
    EXPECT_EQ(cache.Num_Celdas() - antes, 108);
  }
  EXPECT_EQ(cache.Num_Celdas(), antes);
}

TEST_F(CacheCeldas, SharedLoaderTakesOnlyTheLast20Requests) {
  TCacheCeldas_GENERAL& cache = Cache_Celdas_General();
  TVisorSenderixFormat_Cache v(new TVisorFalso(r, 10, 10), 64, 64, false, 0, false, false, false, 0);
  TCapaRaster_BASE capa(&v);
  // Kept so that the counter, which the whole cache shares, can be moved past its old value at the
  // end.
  const uint32_t sellos = cache.Sellos();
  cache.Pon_Sellos(110);
  std::vector<TCeldaRaster_GENERAL*> celdas;
  for (int i = 0; i < 40; ++i) {  // stamps 111 to 150
    auto* c = new TCeldaRaster_GENERAL(&v, &capa, i, 0);
    // Marked as waiting by hand. The test then plays the loader itself and asks for one cell after
    // another until none is offered.
    c->Esperando.store(true);
    celdas.push_back(c);
    cache.Anade(c, &capa, 0, i);
  }
  ASSERT_EQ(cache.Sellos(), 150u);
  std::vector<int> tomadas;
  for (;;) {
    TBlockerCelda b;
    TCeldaRaster_GENERAL* c = cache.Siguiente_En_Espera(b);
    if (!c) break;
    tomadas.push_back(c->Columna);
    c->flag_thread_ahora.store(false);
  }
  // Stamps start at 111 for column 0, so the last twenty, 131 to 150, are columns 20 to 39.
  ASSERT_EQ(tomadas.size(), 20u);  // stamps 131 to 150, newest first
  EXPECT_EQ(tomadas.front(), 39);
  EXPECT_EQ(tomadas.back(), 20);
  // The twenty older cells were not taken and still count as waiting; the mark is cleared so that
  // no loader picks them up later.
  for (auto* c : celdas) c->Esperando.store(false);
  // At least 200 even if the counter was at 0, so it ends above each stamp given out here and
  // above the earlier ones.
  cache.Pon_Sellos(sellos + 200);
}

TEST_F(CacheCeldas, CachedViewerLevelsAndServices) {
  struct Caso {
    int ancho, alto, niveles;
  };
  // The larger side decides and the sign of the height does not matter. The 128 x 8192 image has
  // seven levels, from 8192 down to 128 rows, though its last level is just 2 wide.
  const Caso casos[] = {{4000, 3000, 5}, {100, 100, 1}, {50, 50, 1}, {1001, -4000, 5}, {128, 8192, 7}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << " x " << c.alto);
    EXPECT_EQ(TVisorSenderixFormat_Cache::Num_Niveles(c.ancho, c.alto), c.niveles);
  }
  TVisorSenderixFormat_Cache v(new TVisorFalso(r, 1001, -4000), 512, 512, false, 0.75, false, false, false, 0);
  DString error;
  ASSERT_TRUE(v.Abre("m.top50", error, true));
  ASSERT_EQ(v.Capas.Num_Elems(), 5);
  // Each width is half the one before, rounded down, and the heights keep their sign.
  const int anchos[] = {1001, 500, 250, 125, 62};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v.Capas.Elem(i).Ancho, anchos[i]);
    EXPECT_DOUBLE_EQ(v.Capas.Elem(i).Escala, double(1 << i));
  }
  EXPECT_EQ(v.Capas.Elem(1).Alto, -2000);
  // 4000 rows in cells of 512 make 7.8, so eight rows of cells, the last one partly filled.
  EXPECT_EQ(v.Capas.Elem(0).Celdas_Y, 8);
  // 2048 drawn 512 wide with bias 0.75: log2 4 - 0.75 = 1.25, trunc(2.24) = 2.
  EXPECT_EQ(v.Nivel_Para(0, 2047, 512), 2);
  // The same sum with half the reduction: log2 2 - 0.75 = 0.25, plus 0.99 is 1.24, which truncates
  // to 1. At full size it is 0.24, which gives 0.
  EXPECT_EQ(v.Nivel_Para(0, 2047, 1024), 1);
  EXPECT_EQ(v.Nivel_Para(0, 2047, 2048), 0);
  double x = 0, y = 0;
  EXPECT_TRUE(v.Coords_Localizacion("abcd", x, y));
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 4);
  // The wrapped viewer answers 7, but an unthreaded wrapper does not pass that on. The threaded
  // one below does, and also reports its file name without the folder.
  EXPECT_EQ(v.Tipo_Fuente(), 0);  // not threaded
  double n;
  DString t;
  EXPECT_FALSE(v.Estado_Fuente(n, t));
  TVisorSenderixFormat_Cache vt(new TVisorFalso(r, 3000, 3000), 512, 512, true, 0.75, false, false, false, 0);
  ASSERT_TRUE(vt.Abre("/x/y/m.ecw", error, true));
  EXPECT_EQ(vt.Tipo_Fuente(), 7);
  EXPECT_TRUE(vt.Estado_Fuente(n, t));
  EXPECT_EQ(n, 0.5);
  EXPECT_STREQ(t.Texto(), "m.ecw");
  EXPECT_TRUE(vt.Celdas_Recortadas());
  EXPECT_FALSE(v.Celdas_Recortadas());
}

TEST_F(CacheCeldas, ZonesFromCellsMatchTheWrappedImage) {
  TVisorSenderixFormat_Cache v(new TVisorFalso(r, 1000, -700), 128, 128, false, 0, false, false, false, 0);
  DString error;
  ASSERT_TRUE(v.Abre("m.top50", error, true));
  TDibIG d;
  TParamsSubTDib p;
  p.bitmap = &d;
  // 1000 x 700 in cells of 128 is 8 columns by 6 rows, with partial cells at the right and bottom
  // edges. Without threads they are all loaded before the call returns, hence the completed
  // fraction of 1.0.
  ASSERT_TRUE(v.Lee_Zona(TRectIG(0, 0, 1000, 700), TRectIG(0, 0, 1000, 700), &p));
  EXPECT_EQ(d.Alto_Con_Signo(), -700);
  EXPECT_DOUBLE_EQ(p.completado_medio, 1.0);
  for (int y = 0; y < 700; y += 11)
    for (int x = 0; x < 1000; x += 13) ASSERT_EQ(d.Get_Pixel(x, y).valor, Color_De(x, y).valor) << x << "," << y;
  // Pixels through the cells, at full resolution and zoomed.
  EXPECT_EQ(v.Get_Pixel(999, 699, 1).valor, Color_De(999, 699).valor);
  // Zoom 2 reads level 1, where (501, 303) falls on pixel (250, 151). That pixel was sampled from
  // (500, 302).
  EXPECT_EQ(v.Get_Pixel(501, 303, 2).valor, Color_De(500, 302).valor);
  // With cells of 128 and S.x1 = 511.95 the last column is trunc(3.999 + 0.0999999) = 4, clamped to 3
  // when the level has 4 columns.
  TVisorSenderixFormat_Cache v4(new TVisorFalso(r, 512, 128), 128, 128, false, 0, false, false, false, 0);
  ASSERT_TRUE(v4.Abre("m.top50", error, true));
  r.zonas.clear();
  TDibIG d4;
  TParamsSubTDib p4;
  p4.bitmap = &d4;
  ASSERT_TRUE(v4.Lee_Zona_Niveles(&v4.Capas.Elem(0), 0, 0, 511.95, 127, TRectIG(0, 0, 512, 128), p4));
  // One recorded zone per cell loaded. A fifth would mean that the column past the edge had been
  // asked for.
  EXPECT_EQ(r.zonas.size(), 4u);
  // An 8-bit image without a palette is drawn into a 24-bit bitmap.
  TVisorSenderixFormat_Cache v8(new TVisorFalso(r, 1, 10, 8), 64, 64, false, 0, false, false, false, 0);
  ASSERT_TRUE(v8.Abre("m.top50", error, true));
  TDibIG d8;
  TParamsSubTDib p8;
  p8.bitmap = &d8;
  ASSERT_TRUE(v8.Lee_Zona(TRectIG(0, 0, 1, 10), TRectIG(0, 0, 1, 10), &p8));
  EXPECT_EQ(d8.Bits_Por_Pixel(), 24);
}

TEST_F(CacheCeldas, StripBufferReadsWholeRowsOnce) {
  TVisorFalso v(r, 1000, 600);
  DString error;
  v.Abre("x", error, true);
  EXPECT_EQ(TVisorGrandesBitmaps::Filas_Franja(1000), 128);
  EXPECT_EQ(TVisorGrandesBitmaps::Filas_Franja(200000), 1);
  EXPECT_EQ(v.Get_Pixel(5, 0, 1).valor, Color_De(5, 0).valor);
  EXPECT_EQ(v.Rect_Franja().top, 0);
  EXPECT_EQ(v.Rect_Franja().bottom, 126);  // 0 + 128 - 1, less one for pixel reads
  EXPECT_EQ(v.Get_Pixel(999, 126, 1).valor, Color_De(999, 126).valor);
  // Both pixels lie in the first strip, so the second read costs no load.
  EXPECT_EQ(r.llamadas.load(), 1);
  EXPECT_EQ(v.Get_Pixel(7, 127, 1).valor, Color_De(7, 127).valor);  // one row below: a new strip there
  EXPECT_EQ(r.llamadas.load(), 2);
  EXPECT_EQ(v.Rect_Franja().top, 127);
  EXPECT_EQ(v.Get_Pixel(7, 599, 1).valor, Color_De(7, 599).valor);
  // A strip that starts at row 599 would run past the image, so its end is held to the height.
  EXPECT_EQ(v.Rect_Franja().bottom, 600);
}

TEST_F(CacheCeldas, StillLoadingCellsCountAndBorrowCoarserCells) {
  TVisorSenderixFormat_Cache v(new TVisorFalso(r, 1024, -1024), 128, 128, true, 0, false, false, false, 0);
  DString error;
  ASSERT_TRUE(v.Abre("m.top50", error, true));
  // Widths 1024, 512, 256 and 128.
  ASSERT_EQ(v.Capas.Num_Elems(), 4);
  // This thread must be able to load while the gate is closed, both for the pixel read further
  // down and without waiting for the loader.
  r.hilo_libre = std::this_thread::get_id();
  // Level 2 (256 x 256, 4 cells) loaded now, on this thread.
  TDibIG d;
  {
    TParamsSubTDib p;
    p.bitmap = &d;
    p.multithread = 0;
    // 1024 drawn 256 wide is a reduction of 4, and log2 4 picks level 2 with no bias.
    ASSERT_TRUE(v.Lee_Zona(TRectIG(0, 0, 1024, 1024), TRectIG(0, 0, 256, 256), &p));
  }
  // The left half of a level-0 zone loaded now, the right half left to the
  // loader, which the gate holds.
  {
    TParamsSubTDib p;
    p.bitmap = &d;
    p.multithread = 0;
    ASSERT_TRUE(v.Lee_Zona(TRectIG(0, 0, 256, 256), TRectIG(0, 0, 256, 256), &p));
  }
  // Closed after the loads above, so what they brought in is complete and just the new cells stay
  // waiting.
  r.puerta_cerrada.store(true);
  TParamsSubTDib p;
  p.bitmap = &d;
  ASSERT_TRUE(v.Lee_Zona(TRectIG(0, 0, 512, 256), TRectIG(0, 0, 512, 256), &p));
  // The zone has 4 x 2 cells and the left four are loaded, which gives 0.5. The tolerance leaves
  // room for the small share that the cells still loading add.
  EXPECT_NEAR(p.completado_medio, 0.51, 0.01) << Cache_Celdas_General().Estimacion_Ms();
  // The waiting cells are drawn from the level-2 cell, a quarter of it scaled up.
  for (int y = 0; y < 256; y += 5)
    for (int x = 256; x < 512; x += 5)
      ASSERT_EQ(d.Get_Pixel(x, y).valor, Color_De(x / 4 * 4, y / 4 * 4).valor) << x << "," << y;
  // A waiting cell asked for without loader threads is loaded at once (the
  // shared loader waits at the gate with another one).
  for (int i = 0; i < 1000 && r.en_curso.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(r.en_curso.load(), 1);
  int fila = -1, columna = -1;
  // Looks through columns 2 and 3 of rows 0 and 1 for a cell no loader has taken yet. The holder
  // is released at the end of each pass, so the cell is free again when Get_Pixel asks for it.
  for (int i = 0; i < 4 && fila < 0; ++i) {
    TBlockerCelda b;
    auto* c = static_cast<TCeldaRaster_GENERAL*>(v.CacheCeldas->Busca(&v.Capas.Elem(0), i / 2, 2 + i % 2, b));
    if (c && c->Esperando.load()) {
      fila = i / 2;
      columna = 2 + i % 2;
    }
  }
  ASSERT_GE(fila, 0);
  const int px = columna * 128 + 17, py = fila * 128 + 33;
  // The load runs on this thread, which passes the gate. Left to the shared loader it would not
  // end until the gate opened.
  EXPECT_EQ(v.Get_Pixel(px, py, 1).valor, Color_De(px, py).valor);
  r.puerta_cerrada.store(false);
  EXPECT_EQ(Espera_Completa(v, TRectIG(0, 0, 512, 256), TRectIG(0, 0, 512, 256), d), 1.0);
  for (int y = 0; y < 256; y += 5)
    for (int x = 256; x < 512; x += 5) ASSERT_EQ(d.Get_Pixel(x, y).valor, Color_De(x, y).valor) << x << "," << y;
}

TEST_F(CacheCeldas, OwnLoadersRunTenAtMostAndLoadEverything) {
  // The delay makes the loads overlap; instant ones could end before a second loader starts, and
  // the lower limit of 2 below would fail.
  r.retardo_ms.store(15);
  // The last argument asks for 20 loaders of its own, twice the cap checked below; 0 there means
  // the shared loader.
  TVisorSenderixFormat_Cache v(new TVisorFalso(r, 1024, 640), 128, 128, true, 0, false, false, false, 20);
  DString error;
  ASSERT_TRUE(v.Abre("m.top50", error, true));
  TDibIG d;
  EXPECT_EQ(Espera_Completa(v, TRectIG(0, 0, 1024, 640), TRectIG(0, 0, 1024, 640), d), 1.0);
  EXPECT_LE(r.maximo.load(), TCacheCeldas_GENERAL::kMax_Cargas);
  EXPECT_GE(r.maximo.load(), 2);
  // 40 cells, and the one level-3 cell that the coarser-cell search asks for
  // while they load.
  EXPECT_EQ(r.llamadas.load(), 41);
  for (int y = 0; y < 640; y += 9)
    for (int x = 0; x < 1024; x += 9) ASSERT_EQ(d.Get_Pixel(x, y).valor, Color_De(x, y).valor) << x << "," << y;
}

TEST_F(CacheCeldas, ViewersDeletedWhileTheirCellsLoad) {
  TCacheCeldas_GENERAL& cache = Cache_Celdas_General();
  const int antes = cache.Num_Celdas();
  struct Caso {
    const char* que;
    int limite;
  };
  const Caso casos[] = {{"own loaders", 10}, {"shared loader", 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    r.retardo_ms.store(40);
    // Each case counts its own loads. The viewer of the case before is already deleted, so no late
    // load can add to the count.
    r.llamadas.store(0);
    auto* v = new TVisorSenderixFormat_Cache(new TVisorFalso(r, 1024, 1024), 128, 128, true, 0, false, false, false,
                                             c.limite);
    DString error;
    ASSERT_TRUE(v->Abre("m.top50", error, true));
    TDibIG d;
    TParamsSubTDib p;
    p.bitmap = &d;
    v->Lee_Zona(TRectIG(0, 0, 1024, 1024), TRectIG(0, 0, 1024, 1024), &p);
    for (int i = 0; i < 500 && r.en_curso.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Makes sure that the deletion below really meets a running load. The 40 ms delay keeps the 64
    // cells from finishing first.
    EXPECT_GT(r.en_curso.load(), 0);
    delete v;  // loads are running and queued
    // The destructor has to have ended or waited out the loads by the time it returns, as these
    // are checked at once, without any waiting.
    EXPECT_EQ(r.vivos.load(), 0);
    EXPECT_EQ(r.tras_borrar.load(), 0);
    EXPECT_EQ(r.en_curso.load(), 0);
    EXPECT_EQ(cache.Num_Celdas(), antes);
    EXPECT_LT(r.llamadas.load(), 64);  // the queued ones were dropped
    // The loader threads may outlast the viewer for a moment, so they get up to a second to end.
    for (int i = 0; i < 500 && cache.Cargadores_Vivos() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(cache.Cargadores_Vivos(), 0);
  }
}

namespace {

// A drawing context over a 32-bit picture.
class Lienzo : public IDC {
 public:
  // The canvas draws on the picture's device context. It is declared after the picture and so
  // destroyed before it.
  Lienzo(int w, int h) : w_(w), h_(h) {
    imagen.Crea(w, h);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
  }
  void Tamanyo(int& ancho, int& alto) const override {
    ancho = w_;
    alto = h_;
  }
  // Four bytes per pixel in the order blue, green, red, so red is read from p[2].
  TColorIG Pixel(int x, int y) const {
    TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;

 private:
  int w_, h_;
};

}  // namespace

TEST_F(CacheCeldas, BottomUpImagesAreMirroredOntoTheContext) {
  for (int alto : {300, -300}) {
    SCOPED_TRACE(alto);
    TVisorSenderixFormat_Cache v(new TVisorFalso(r, 400, alto), 128, 128, false, 0, false, false, false, 0);
    DString error;
    ASSERT_TRUE(v.Abre("m.top50", error, true));
    Lienzo dc(400, 300);
    TParamsSubTDib p;
    p.idc = &dc;
    ASSERT_TRUE(v.Lee_Zona(TRectIG(0, 0, 400, 300), TRectIG(0, 0, 400, 300), &p));
    EXPECT_EQ(p.estado, 2);
    // Memory row 0 is the top of a top-down image and the bottom of a bottom-up one.
    for (int x : {0, 130, 399}) {
      EXPECT_EQ(dc.Pixel(x, alto > 0 ? 299 : 0).valor, Color_De(x, 0).valor);
      EXPECT_EQ(dc.Pixel(x, alto > 0 ? 0 : 299).valor, Color_De(x, 299).valor);
    }
  }
}

// ---------------------------------------------------------------------------
// The disk cache.

TEST_F(CacheCeldas, DiskCacheFindsCellsByTheirSideFile) {
  TDiskCacheRaster& disco = Disco_Cache_Raster();
  const std::string base = TDiskCacheRaster::Nombre_Base("/a/mapas/m.ecw", 2, 3, 4);
  // The map's file name, a digest of its full name, level, column and row.
  ASSERT_EQ(base.rfind(cache_dir + "/m_", 0), 0u);
  EXPECT_EQ(base.substr(base.size() - 6), "-2-3-4");
  // Three characters for "/m_", eight for the digest and six for "-2-3-4".
  EXPECT_EQ(base.size(), cache_dir.size() + 3 + 8 + 6);
  EXPECT_NE(base, TDiskCacheRaster::Nombre_Base("/b/mapas/m.ecw", 2, 3, 4));
  EXPECT_EQ(base, TDiskCacheRaster::Nombre_Base("/a/mapas/m.ecw", 2, 3, 4));

  TDibIG img;
  img.Crea(16, -8, 24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) img.Pon_Pixel(x, y, Color_De(x, y));
  DString error;
  ASSERT_TRUE(Graba_PNG((base + ".png").c_str(), img, error));
  // The side file names the format of the stored image, and the search takes the extension from
  // it.
  test::Write_File(base + ".extt", "png;");
  TDibIGformat d;
  TStringNomFitx nombre;
  ASSERT_TRUE(disco.Busca_En_Disco("/a/mapas/m.ecw", 2, 3, 4, d, nombre, 100));
  EXPECT_EQ(std::string(nombre.Texto()), base + ".png");
  EXPECT_GT(d.Alto_Con_Signo(), 0);  // the viewer's order: bottom-up
  // The image was stored top-down with 8 rows and comes back bottom-up, so its first row is now
  // row 7.
  EXPECT_EQ(d.Get_Pixel(5, 7).valor, Color_De(5, 0).valor);
  // The map of the same name in another folder has no cell there.
  EXPECT_FALSE(disco.Busca_En_Disco("/b/mapas/m.ecw", 2, 3, 4, d, nombre, 100));
  test::Write_File(base + ".extt", "");
  EXPECT_FALSE(disco.Busca_En_Disco("/a/mapas/m.ecw", 2, 3, 4, d, nombre, 100));
  // An empty side file names no format, so the cell counts as missing although the PNG is still
  // there.
  EXPECT_EQ(std::string(nombre.Texto()), base + ".xxxx");
}

namespace {

// n files of mb megabytes (sparse), a minute apart, the oldest first.
void Llena_Carpeta(const std::string& dir, int n, int mb) {
  // Starting a day back keeps these files older than any the test creates afterwards.
  const auto t0 = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  for (int i = 0; i < n; ++i) {
    const std::string f = dir + "/c" + std::to_string(100 + i) + ".jpg";
    test::Write_File(f, "x");
    // Sets the size without writing the data. The widening before the shift keeps large sizes from
    // overflowing an int.
    std::filesystem::resize_file(f, uint64_t(mb) << 20);
    // Set last, because writing and resizing change the file's time and would spoil the order of
    // age.
    std::filesystem::last_write_time(f, t0 + std::chrono::minutes(i));
  }
}

}  // namespace

TEST_F(CacheCeldas, DiskCacheTrimsTheOldestElevenFiles) {
  config->MaxCacheWebMaps.Set_Valor(100);
  TDiskCacheRaster& disco = Disco_Cache_Raster();
  // 49 files of 4 MB and the new one: 200 MB, 50 listed.
  Llena_Carpeta(cache_dir, 49, 4);
  const std::string nueva = cache_dir + "/nueva.jpg";
  test::Write_File(nueva, "x");
  std::filesystem::resize_file(nueva, 4u << 20);
  // Requested before registering, so that the list is built from the files now in the folder.
  disco.Pide_Escaneo();
  ASSERT_TRUE(disco.Registra(nueva.c_str(), nullptr));
  for (int i = 0; i < 49; ++i)
    EXPECT_EQ(std::filesystem::exists(cache_dir + "/c" + std::to_string(100 + i) + ".jpg"), i >= 11) << i;
  EXPECT_TRUE(std::filesystem::exists(nueva));
  EXPECT_EQ(test::Read_File(cache_dir + "/nueva.extt"), "jpg;");
  // 50 files listed less the 11 oldest, which were 44 MB.
  EXPECT_EQ(disco.Num_Lista(), 39);
  EXPECT_EQ(disco.Total_KB(), (200 - 44 + 4) * 1024);  // the new file counted twice, as the rule has it

  // With 10 files listed a registration over the limit rescans instead.
  test::Temp_Dir otra;
  // Points the cache at a second folder. It is set back at the end, before that temporary folder
  // is removed.
  config->CacheWebMaps.Set_Valor(otra.Path().c_str());
  Llena_Carpeta(otra.Path(), 9, 20);
  const std::string otra_nueva = otra.File("nueva.jpg");
  test::Write_File(otra_nueva, "x");
  std::filesystem::resize_file(otra_nueva, 20u << 20);
  disco.Pide_Escaneo();
  ASSERT_TRUE(disco.Registra(otra_nueva.c_str(), nullptr));
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::filesystem::exists(otra.File("c" + std::to_string(100 + i) + ".jpg")));
  EXPECT_EQ(disco.Num_Lista(), 11);  // the rescan found the side file too
  // Ten images of 20 MB. The side file holds four bytes and adds nothing in whole kilobytes.
  EXPECT_EQ(disco.Total_KB(), 200 * 1024);
  config->CacheWebMaps.Set_Valor(cache_dir.c_str());
}

namespace {

// Marks each cell with the number of neighbours it was given (red 50 each).
class FiltroVecinas : public TFiltroDib {
 public:
  bool Necesita_Vecinos() const override { return true; }
  // The list may be null, and so may its entries where the image has no neighbour. Four neighbours
  // give 200, which still fits the byte. The call is counted after the copy succeeds.
  bool Aplica(const TDibIG& o, TDibIG& d, const VectorP<TDibIG>* v) override {
    if (!d.Copia(o)) return false;
    int n = 0;
    if (v)
      for (TDibIG* p : *v) n += p != nullptr;
    d.Pon_Pixel(0, 0, TColorIG::TColorIG_RGB(uint8_t(50 * n), 1, 2));
    ++aplicaciones;
    return true;
  }
  int Bits_Resultado() const override { return 24; }
  std::atomic<int> aplicaciones{0};
};

}  // namespace

TEST_F(CacheCeldas, CellFiltersSeeTheirNeighboursAndAreMadeAgainOnRequest) {
  test_rmap::TOpciones o;
  // 384 is three cells of 128 each way, the smallest grid with corner, edge and inner cells.
  o.ancho = o.alto = 384;
  o.niveles = 1;
  o.pixel = [](int X, int Y, uint8_t* p) {
    p[0] = uint8_t(X);
    p[1] = uint8_t(Y);
    p[2] = 7;
  };
  const std::string f = dir.File("f.rmap");
  test::Write_File(f, test_rmap::Construye(o));
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true));
  FiltroVecinas filtro;
  v.Aplica_Filtro(&filtro);
  TDibIG d;
  auto dibuja = [&] {
    TParamsSubTDib p;
    p.bitmap = &d;
    return v.Lee_Zona(TRectIG(0, 0, 384, 384), TRectIG(0, 0, 384, 384), &p);
  };
  ASSERT_TRUE(dibuja());
  // Neighbours are the four cells that share a side: two for a corner, three for an edge and four
  // for the centre.
  const int vecinas[3][3] = {{2, 3, 2}, {3, 4, 3}, {2, 3, 2}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d.Get_Pixel(c * 128, r * 128).GetR(), 50 * vecinas[r][c]) << r << "," << c;
  // Just pixel (0, 0) of each cell is marked, so this one shows the source. X was written to the
  // first byte, which is blue.
  EXPECT_EQ(d.Get_Pixel(5, 6).valor, TColorIG::TColorIG_RGB(7, 6, 5).valor);
  EXPECT_EQ(filtro.aplicaciones.load(), 9);
  ASSERT_TRUE(dibuja());
  EXPECT_EQ(filtro.aplicaciones.load(), 9);  // kept
  v.Quita_Filtro();                          // drops the filtered images, keeps the filter
  ASSERT_TRUE(dibuja());
  EXPECT_EQ(filtro.aplicaciones.load(), 18);
  // A transparent colour: 32-bit zones, that colour white without alpha.
  v.Pon_Color_Transparente(TColorIG::TColorIG_RGB(7, 6, 5), 0);
  ASSERT_TRUE(dibuja());
  EXPECT_EQ(d.Bits_Por_Pixel(), 32);
  EXPECT_EQ(d.Get_Pixel(5, 6).valor & 0xFFFFFF, 0xFFFFFFu);
  // Differs from the transparent colour by one in blue and is left alone, so the match is exact
  // here.
  EXPECT_EQ(d.Get_Pixel(6, 6).valor & 0xFFFFFF, TColorIG::TColorIG_RGB(7, 6, 6).valor);
}

TEST_F(CacheCeldas, TheSweepKeepsOverzoomCellsAndHeldOnes) {
  TCacheCeldas_GENERAL& cache = Cache_Celdas_General();
  TVisorSenderixFormat_Cache v(new TVisorFalso(r, 1000, 1000), 64, 64, false, 0, false, false, false, 0);
  DString error;
  ASSERT_TRUE(v.Abre("m.top50", error, true));
  TCapaRaster_BASE* capa = &v.Capas.Elem(0);
  TBlockerCelda b;
  EXPECT_EQ(cache.Busca_o_Crea(capa, -1, 0, nullptr, b), nullptr);  // above the top row
  // 1000 pixels in cells of 64 make 16 columns, 0 to 15, so 16 is the first one outside. No cell
  // is made for it.
  EXPECT_EQ(cache.Busca_o_Crea(capa, 0, 16, nullptr, b), nullptr);  // past the last column
  const char* estados[] = {"Overzoom", "Error 404", "", "Error 500"};
  for (int i = 0; i < 4; ++i) {
    auto* c = new TCeldaRaster_GENERAL(&v, capa, i, 0);
    c->Pon_Estado(estados[i]);
    cache.Anade(c, capa, 0, i);
  }
  TBlockerCelda retenida;
  // Holding the "Error 500" cell is what saves it; the "Error 404" one has no holder and is swept.
  cache.Busca(capa, 0, 3, retenida);
  cache.Barre_Fallidas();
  const bool quedan[] = {true, false, true, true};
  for (int i = 0; i < 4; ++i) {
    TBlockerCelda h;
    EXPECT_EQ(cache.Busca(capa, 0, i, h) != nullptr, quedan[i]) << estados[i];
  }
}

TEST_F(CacheCeldas, CellsComeBackFromTheDiskCacheOfTheirOwnMap) {
  config->use_cache_webmaps.Set_Valor(true);
  auto visor = [&](const char* nombre) {
    // Owned by the wrapper from the next lines on. With guarda set it writes the tiles itself,
    // under the name the disk cache gives it.
    auto* falso = new TVisorFalso(r, 256, -192);
    falso->guarda = true;
    auto v = std::make_unique<TVisorSenderixFormat_Cache>(falso, 64, 64, false, 0, true, false, false, 0);
    DString error;
    EXPECT_TRUE(v->Abre(nombre, error, true));
    return v;
  };
  auto zona = [&](TVisorSenderixFormat_Cache& v) {
    TDibIG d;
    TParamsSubTDib p;
    p.bitmap = &d;
    EXPECT_TRUE(v.Lee_Zona(TRectIG(0, 0, 256, 192), TRectIG(0, 0, 256, 192), &p));
    for (int y = 0; y < 192; y += 7)
      for (int x = 0; x < 256; x += 7) EXPECT_EQ(d.Get_Pixel(x, y).valor, Color_De(x, y).valor) << x << "," << y;
  };
  auto a = visor("/mapas/a/m.top50");
  ASSERT_EQ(a->Cache_Disco, 1);
  zona(*a);
  // 256 x 192 in cells of 64 is 4 x 3, twelve loads.
  EXPECT_EQ(r.llamadas.load(), 12);
  int png = 0, extt = 0;
  for (const auto& e : std::filesystem::directory_iterator(cache_dir)) {
    png += e.path().extension() == ".png";
    extt += e.path().extension() == ".extt";
  }
  // Each cell leaves two files, the image and the side file that names its format.
  EXPECT_EQ(png, 12);
  EXPECT_EQ(extt, 12);
  // The same map again: every cell from disk.
  auto b = visor("/mapas/a/m.top50");
  zona(*b);
  // The first viewer is still alive, but its cells belong to its own layers, so this one had to
  // fill its cells from the files. The count stays at 12 because the wrapped viewer was not asked.
  EXPECT_EQ(r.llamadas.load(), 12);
  // A map of the same file name in another folder has cells of its own.
  auto c = visor("/mapas/b/m.top50");
  zona(*c);
  EXPECT_EQ(r.llamadas.load(), 24);
}
