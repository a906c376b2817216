/*
 * Tests two helpers that share the global config: the manager of temporary file names and the
 * memory budget for maps. The fixture points config at a fresh gps.ini in its own folder and
 * zeroes Contador_Temporales, because the names come from that process-wide counter and from the
 * stored num_temp. The manager tests then follow names from creation through renaming to deletion
 * when the manager goes away. The budget tests check the arithmetic with fixed figures and the
 * system reading by plausibility.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Config_gps.h"
#include "Config_util.h"
#include "Temporales.h"
#include "Test_util.h"

namespace {

constexpr int64_t MiB = 1048576;

class Temporales : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior = config;
    cfg = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg.get();
    std::filesystem::create_directory(dir.File("tmp"));
    config->Temporal.Set_Valor(dir.File("tmp").c_str());
    Contador_Temporales = 0;
  }
  // Puts the old pointer back before cfg is destroyed; otherwise config would point at a dead
  // object for the next test.
  void TearDown() override {
    config = anterior;
    Contador_Temporales = 0;
  }
  std::string Tmp(const std::string& n) { return dir.File("tmp") + "/" + n; }

  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg;
  TConfig* anterior = nullptr;
};

TEST_F(Temporales, FirstNameAndCounterWrittenThrough) {
  TGestorArchivosTemporales g;
  TStringNomFitx n = g.Nuevo_Temporal("bmp");
  EXPECT_STREQ(n.Texto(), Tmp("TEMP1.bmp").c_str());
  EXPECT_FALSE(n.Existe());  // only the name is handed out
  EXPECT_EQ(config->num_temp.Valor(), 2);
  EXPECT_NE(test::Read_File(dir.File("gps.ini")).find("num_temp=2"), std::string::npos);
  // TEMP1 was never created on disk, so the second name differs because of the counter, not
  // because the first is taken.
  EXPECT_STREQ(g.Nuevo_Temporal("bmp").Texto(), Tmp("TEMP2.bmp").c_str());
  EXPECT_EQ(g.Num_Temporales(), 2);
  EXPECT_STREQ(g.Temporal(0).Texto(), Tmp("TEMP1.bmp").c_str());
}

TEST_F(Temporales, SkipsTakenNamesAndResumesAfterRestart) {
  config->num_temp.Set_Valor(5);
  test::Write_File(Tmp("TEMP5.txt"), "ocupado");
  std::filesystem::create_directory(Tmp("TEMP6.txt"));  // a folder takes the name too
  TGestorArchivosTemporales g;
  // num_temp holds the next number to try: 5 is a file and 6 a folder, so 7 is handed out and 8
  // stored.
  EXPECT_STREQ(g.Nuevo_Temporal("txt").Texto(), Tmp("TEMP7.txt").c_str());
  EXPECT_EQ(config->num_temp.Valor(), 8);
  EXPECT_EQ(Contador_Temporales.load(), 8);
  // The next run starts from the stored number.
  Contador_Temporales = 0;
  TConfig relee(dir.File("gps.ini").c_str());
  EXPECT_EQ(relee.num_temp.Valor(), 8);
  EXPECT_STREQ(g.Nuevo_Temporal("txt").Texto(), Tmp("TEMP8.txt").c_str());
  EXPECT_EQ(test::Read_File(Tmp("TEMP5.txt")), "ocupado");
}

TEST_F(Temporales, FolderSeparatorAndNamedTemporaries) {
  config->Temporal.Set_Valor((dir.File("tmp") + "/").c_str());
  TGestorArchivosTemporales g;
  EXPECT_STREQ(g.Nuevo_Temporal("jpg").Texto(), Tmp("TEMP1.jpg").c_str());
  // Only the part after the last separator is kept, for both kinds of separator, and the name
  // joins the list although no file exists.
  EXPECT_STREQ(g.Temporal_Con_Nombre("C:\\mapas\\foto.jpg").Texto(), Tmp("foto.jpg").c_str());
  EXPECT_STREQ(g.Temporal_Con_Nombre("/otra/parte/hoja.kml").Texto(), Tmp("hoja.kml").c_str());
  EXPECT_EQ(g.Num_Temporales(), 3);
}

TEST_F(Temporales, DeleteRenameAndEndOfProgram) {
  std::string fuera = dir.File("fuera.txt");
  test::Write_File(fuera, "del usuario");
  std::string a, b, c;
  {
    // Destroying g at the end of this scope deletes the files still on its list, which the checks
    // after the scope rely on.
    TGestorArchivosTemporales g;
    a = g.Nuevo_Temporal("a").Texto();
    b = g.Nuevo_Temporal("b").Texto();
    c = g.Nuevo_Temporal("c").Texto();
    for (const auto& f : {a, b, c}) test::Write_File(f, "x");

    g.Borra_Temporal(fuera.c_str());  // not listed: left alone
    EXPECT_TRUE(std::filesystem::exists(fuera));
    std::string a_mayus = a;
    a_mayus.back() = 'A';
    g.Borra_Temporal(a_mayus.c_str());  // names compare exactly
    EXPECT_TRUE(std::filesystem::exists(a));
    g.Borra_Temporal(a.c_str());
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(g.Num_Temporales(), 2);

    std::string b2 = Tmp("renombrado.b");
    g.Renombra_Temporal(b.c_str(), b2.c_str());
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(test::Read_File(b2), "x");
    EXPECT_STREQ(g.Temporal(0).Texto(), b2.c_str());
    b = b2;

    // Onto a file that is not ours: nothing moves and the user's file survives the end.
    g.Renombra_Temporal(c.c_str(), fuera.c_str());
    EXPECT_TRUE(std::filesystem::exists(c));
    EXPECT_STREQ(g.Temporal(1).Texto(), c.c_str());
  }
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_FALSE(std::filesystem::exists(c));
  EXPECT_EQ(test::Read_File(fuera), "del usuario");
}

TEST_F(Temporales, UniqueNamesFromManyThreads) {
  TGestorArchivosTemporales g;
  constexpr int kHilos = 8, kCada = 40;
  std::vector<std::vector<std::string>> por_hilo(kHilos);
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h)
    hilos.emplace_back([&, h] {
      // Each thread appends to its own inner vector, and the outer one is sized beforehand, so the
      // manager is the only thing shared for writing.
      for (int i = 0; i < kCada; ++i) por_hilo[h].push_back(g.Nuevo_Temporal("dat").Texto());
    });
  for (auto& t : hilos) t.join();
  std::set<std::string> todos;
  for (const auto& v : por_hilo) todos.insert(v.begin(), v.end());
  EXPECT_EQ(todos.size(), size_t(kHilos * kCada));
  EXPECT_EQ(g.Num_Temporales(), kHilos * kCada);
  EXPECT_EQ(config->num_temp.Valor(), kHilos * kCada + 1);
}

// The rows follow the mean of total and available memory: from 200 MiB up, 100 MiB is taken off,
// below that it is halved. For 512 and 256 the mean is 384 and the budget 284; for 256 and 64 the
// mean is 160 and the budget 80.
TEST(GestionRamPresupuesto, BudgetFromPhysicalMemoryIn64Bits) {
  struct Caso {
    uint64_t total, disponible;
    int64_t presupuesto;
  } casos[] = {
      {512 * MiB, 256 * MiB, 284 * MiB},
      {256 * MiB, 64 * MiB, 80 * MiB},
      {200 * MiB, 200 * MiB, 100 * MiB},  // exactly 200 MiB of half
      {199 * MiB, 199 * MiB, int64_t(199 * MiB / 2)},
      {16384 * MiB, 8192 * MiB, 12288 * MiB - 100 * MiB},  // past 4 GiB
      {UINT64_MAX, UINT64_MAX, INT64_MAX},  // saturates instead of wrapping
  };
  for (const auto& c : casos)
    EXPECT_EQ(GestionRam::Calcula_Presupuesto(c.total, c.disponible), c.presupuesto)
        << c.total / MiB << " / " << c.disponible / MiB;
}

int64_t Uso_200(void* p) { return *static_cast<int64_t*>(p); }

TEST(GestionRamPresupuesto, LimitsAndUse) {
  TConfig* anterior = config;
  test::Temp_Dir dir;
  TConfig cfg(dir.File("gps.ini").c_str());
  config = &cfg;
  GestionRam g;

  cfg.Maximum_MegaRAM_for_Maps.Set_Valor(300);
  // The limit itself does not fit: the request has to be below it.
  EXPECT_FALSE(g.Cabe(300 * MiB));
  EXPECT_TRUE(g.Cabe(299 * MiB));
  // Configured limits of 2048 MiB and more.
  cfg.Maximum_MegaRAM_for_Maps.Set_Valor(4096);
  EXPECT_EQ(g.Limite(), 4096 * MiB);
  EXPECT_TRUE(g.Cabe(3072 * MiB));
  EXPECT_FALSE(g.Cabe(5000 * MiB));

  // No limit configured and no budget: everything fits.
  cfg.Maximum_MegaRAM_for_Maps.Set_Valor(0);
  EXPECT_TRUE(g.Cabe(INT64_MAX));
  EXPECT_TRUE(g.Cabe_Con_Uso(INT64_MAX));

  // The budget with the memory in use.
  int64_t uso = 200 * MiB;
  g.Presupuesto = 300 * MiB;
  EXPECT_TRUE(g.Cabe_Con_Uso(150 * MiB));  // no callback yet: nothing in use
  g.Inicia(Uso_200, &uso);
  EXPECT_GT(g.Presupuesto.load(), 0);
  // Set again after Inicia so that the sums below use known figures: 200 in use plus 99 stays
  // under 300, while plus 100 reaches it and is refused.
  g.Presupuesto = 300 * MiB;
  EXPECT_TRUE(g.Cabe_Con_Uso(99 * MiB));
  EXPECT_FALSE(g.Cabe_Con_Uso(100 * MiB));
  // Cabe looks at the configured limit, here none, and ignores the memory in use.
  EXPECT_TRUE(g.Cabe(150 * MiB));
  EXPECT_FALSE(g.Cabe_Con_Uso(INT64_MAX));  // no wrap into a fit
  // config must not keep the address of the local cfg.
  config = anterior;
}

TEST(GestionRamPresupuesto, MeminfoAndSystem) {
  uint64_t t = 0, a = 0;
  EXPECT_TRUE(Lee_Meminfo("MemTotal:        8000000 kB\nMemFree:  100 kB\n"
                          "MemAvailable:    6000000 kB\nBuffers: 5 kB\n",
                          t, a));
  EXPECT_EQ(t, 8000000ull * 1024);
  EXPECT_EQ(a, 6000000ull * 1024);
  // Without MemAvailable the figure is MemFree, Buffers and Cached added up: 100 + 20 + 30 = 150
  // kB.
  EXPECT_TRUE(Lee_Meminfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB\n", t, a));
  EXPECT_EQ(a, 150ull * 1024);
  EXPECT_FALSE(Lee_Meminfo("nada: 1\n", t, a));
  ASSERT_TRUE(Memoria_Sistema(t, a));
  EXPECT_GT(t, 0u);
  EXPECT_LE(a, t);
}

}  // namespace
