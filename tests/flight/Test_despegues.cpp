// The take-off database: takeoffs.wpt in the program folder, the nearest site
// under 1000 m, lists by distance and learning new names.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Despegues.h"
#include "Logbook_util.h"
#include "Plat_folders.h"
#include "Unidades.h"
#include "Vol_gps.h"

namespace {

class Despegues : public logbook_test::Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir_.Path());
    bd_.Descarga();
  }
  void TearDown() override {
    plat::Set_Program_Folder(carpeta_);
    Base::TearDown();
  }
  std::string Fichero() { return dir_.File("takeoffs.wpt"); }
  // The point north of `sitio` at `metros` (great circle), found by halving:
  // the distance reached is the one asked for, within a tenth of a millimetre, and never
  // below it.
  static TPuntoCoord Al_Norte(const TPuntoCoord& sitio, double metros) {
    double lo = 0, hi = 0.02;
    for (int i = 0; i < 200; ++i) {
      const double mid = (lo + hi) / 2;
      if (TPuntoCoord(sitio.Longitud, sitio.Latitud + mid).Distancia(sitio, 1) < metros)
        lo = mid;
      else
        hi = mid;
    }
    return TPuntoCoord(sitio.Longitud, sitio.Latitud + hi);
  }
  std::string carpeta_;
  TBasedatosDespegues bd_;
};

TEST_F(Despegues, TheNearestSiteNamesTheTakeOffOnlyUnder1000Metres) {
  const TPuntoCoord ager(0.75, 42.05);
  EXPECT_EQ(bd_.Num_Despegues(), 0);
  DString nombre;
  EXPECT_FALSE(bd_.Despegue_Cercano(ager, nombre));
  EXPECT_FALSE(std::ifstream(Fichero()).good());
  bd_.Anyade_Despegue(ager, "Ager");
  bd_.Anyade_Despegue(TPuntoCoord(1.2, 42.1), "Organya");
  // The first added site made the file; a new run reads it.
  bd_.Descarga();
  EXPECT_EQ(bd_.Num_Despegues(), 2);

  struct Caso {
    double metros;
    bool nombrado;
  } casos[] = {{0, true}, {999.0, true}, {999.999, true}, {1000.0, false}, {1500, false}};
  for (const Caso& c : casos) {
    const TPuntoCoord p = Al_Norte(ager, c.metros);
    const double d = p.Distancia(ager, 1);
    ASSERT_GE(d, c.metros);
    ASSERT_LT(d, c.metros + 1e-4);
    nombre = "before";
    double medida = -1;
    EXPECT_EQ(bd_.Despegue_Cercano(p, nombre, &medida), c.nombrado) << c.metros;
    EXPECT_DOUBLE_EQ(medida, d);
    EXPECT_STREQ(nombre.Texto(), c.nombrado ? "Ager" : "before") << c.metros;
  }
}

TEST_F(Despegues, AManySiteFileGivesTheTrueNearestEveryTime) {
  // 250 sites on a line, the file order unrelated to the distance; every
  // query from another place must find its own nearest site.
  for (int i = 0; i < 250; ++i) {
    const int k = (i * 97) % 250;
    bd_.Anyade_Despegue(TPuntoCoord(0.5 + k * 0.02, 42.0), ("S" + std::to_string(k)).c_str());
  }
  bd_.Descarga();
  ASSERT_EQ(bd_.Num_Despegues(), 250);
  for (int k : {249, 3, 180, 0, 121}) {
    DString nombre;
    ASSERT_TRUE(bd_.Despegue_Cercano(TPuntoCoord(0.5 + k * 0.02, 42.001), nombre)) << k;
    EXPECT_EQ(std::string(nombre.Texto()), "S" + std::to_string(k));
    std::vector<DString> nombres, etiquetas;
    ASSERT_TRUE(bd_.Lista_Despegues(nombres, etiquetas, TPuntoCoord(0.5 + k * 0.02, 42.001), true));
    ASSERT_EQ(nombres.size(), 250u);
    EXPECT_EQ(std::string(nombres[0].Texto()), "S" + std::to_string(k));
  }
}

TEST_F(Despegues, TheNearestIsTheFullScansOverTheWholeGlobe) {
  // Sites clustered and scattered, near both poles and both sides of the
  // date line, two at one place (the first added wins, as in a full scan);
  // each answer is checked against every site measured.
  std::vector<std::pair<TPuntoCoord, std::string>> sitios;
  uint32_t semilla = 12345;
  auto azar = [&](double lo, double hi) {
    semilla = semilla * 1664525u + 1013904223u;
    return lo + (hi - lo) * (semilla >> 8) / double(1u << 24);
  };
  for (int i = 0; i < 300; ++i) {
    TPuntoCoord c = i < 150 ? TPuntoCoord(azar(0.5, 1.5), azar(41.8, 42.6)) : TPuntoCoord(azar(-180, 180), azar(-90, 90));
    sitios.push_back({c, "S" + std::to_string(i)});
  }
  sitios.push_back({TPuntoCoord(179.999, 10.0), "East"});
  sitios.push_back({TPuntoCoord(-179.999, 10.0), "West"});
  sitios.push_back({TPuntoCoord(30.0, 89.99), "North"});
  sitios.push_back({TPuntoCoord(1.0, 42.2), "Twin1"});
  sitios.push_back({TPuntoCoord(1.0, 42.2), "Twin2"});
  auto comprueba = [&](const TPuntoCoord& q) {
    int mejor = -1;
    double d_mejor = 0;
    for (size_t i = 0; i < sitios.size(); ++i) {
      const double d = sitios[i].first.Distancia(q, 1);
      if (mejor < 0 || d < d_mejor) {
        mejor = int(i);
        d_mejor = d;
      }
    }
    DString nombre("none");
    double medida = -1;
    const bool hay = bd_.Despegue_Cercano(q, nombre, &medida);
    EXPECT_EQ(hay, d_mejor < 1000.0) << q.Longitud << " " << q.Latitud;
    EXPECT_DOUBLE_EQ(medida, d_mejor) << q.Longitud << " " << q.Latitud;
    if (hay) EXPECT_EQ(std::string(nombre.Texto()), sitios[mejor].second);
  };
  for (size_t i = 0; i + 1 < sitios.size(); ++i) bd_.Anyade_Despegue(sitios[i].first, sitios[i].second.c_str());
  for (int k = 0; k < 300; ++k)
    comprueba(k % 2 ? TPuntoCoord(azar(0.4, 1.6), azar(41.7, 42.7)) : TPuntoCoord(azar(-180, 180), azar(-90, 90)));
  for (const TPuntoCoord& q : {TPuntoCoord(-179.9995, 10.0), TPuntoCoord(179.9995, 10.0005), TPuntoCoord(-150.0, 89.995),
                               TPuntoCoord(1.0, 42.2005), TPuntoCoord(1.0, -42.2)})
    comprueba(q);
  // A site added later is found at once; the first of two at one place wins.
  bd_.Anyade_Despegue(sitios.back().first, sitios.back().second.c_str());
  comprueba(TPuntoCoord(1.0, 42.2005));
  bd_.Anyade_Despegue(TPuntoCoord(-70.0, -33.0), "Late");
  sitios.push_back({TPuntoCoord(-70.0, -33.0), "Late"});
  comprueba(TPuntoCoord(-70.001, -33.0));
}

TEST_F(Despegues, ListsAreNearestFirstWithTheDistanceInTheUsersUnit) {
  const TPuntoCoord a(1.0, 42.0);
  bd_.Anyade_Despegue(TPuntoCoord(1.0, 42.0 + 0.02), "Far");
  bd_.Anyade_Despegue(Al_Norte(a, 1234.5), "Near");
  std::vector<DString> nombres, etiquetas;
  ASSERT_TRUE(bd_.Lista_Despegues(nombres, etiquetas, a, true));
  ASSERT_EQ(nombres.size(), 2u);
  EXPECT_STREQ(nombres[0].Texto(), "Near");
  const std::string unidad = Unidades.Nombre_Unidad_Usuario(1);
  DString d;
  d.Formatea("%.1f", Unidades.A_Unidad_Usuario(1234.5, 1));
  EXPECT_EQ(std::string(etiquetas[0].Texto()), std::string(d.Texto()) + " " + unidad + "   Near");
  ASSERT_TRUE(bd_.Lista_Despegues(nombres, etiquetas, a, false));
  EXPECT_EQ(std::string(etiquetas[0].Texto()), "Near\t" + std::string(d.Texto()) + " " + unidad);
  // An invalid point: no distance, the tab and unit stay.
  TPuntoCoord nada(1000, 1000);
  ASSERT_FALSE(nada.Es_Valida());
  ASSERT_TRUE(bd_.Lista_Despegues(nombres, etiquetas, nada, false));
  EXPECT_EQ(std::string(etiquetas[0].Texto()), std::string(nombres[0].Texto()) + "\t " + unidad);
  ASSERT_TRUE(bd_.Lista_Despegues(nombres, etiquetas, nada, true));
  EXPECT_EQ(std::string(etiquetas[0].Texto()), std::string(nombres[0].Texto()));
  // An empty database lists nothing.
  TBasedatosDespegues vacia;
  plat::Set_Program_Folder(dir_.File("none").c_str());
  EXPECT_FALSE(vacia.Lista_Despegues(nombres, etiquetas, a, true));
  EXPECT_TRUE(nombres.empty());
}

TEST_F(Despegues, AKnownNameAddsNothingAndAnUnreadableFileIsNeverOverwritten) {
  bd_.Anyade_Despegue(TPuntoCoord(1.0, 42.0), "Ager");
  const std::string antes = test::Read_File(Fichero());
  ASSERT_FALSE(antes.empty());
  bd_.Anyade_Despegue(TPuntoCoord(2.0, 43.0), "Ager");
  EXPECT_EQ(bd_.Num_Despegues(), 1);
  EXPECT_EQ(test::Read_File(Fichero()), antes);
  EXPECT_TRUE(bd_.Existe_Despegue(TPuntoCoord(), "Ager"));
  EXPECT_FALSE(bd_.Existe_Despegue(TPuntoCoord(), "ager"));
  bd_.Anyade_Despegue(TPuntoCoord(2.0, 43.0), "ager");  // letter case counts
  EXPECT_EQ(bd_.Num_Despegues(), 2);
  EXPECT_NE(test::Read_File(Fichero()), antes);

  // A damaged line: the sites before it are used, the file stays as it is.
  const std::string roto = test::Read_File(Fichero()) + "W  broken\r\n";
  test::Write_File(Fichero(), roto);
  bd_.Descarga();
  EXPECT_EQ(bd_.Num_Despegues(), 2);
  EXPECT_TRUE(bd_.Sin_Grabar());
  bd_.Anyade_Despegue(TPuntoCoord(3.0, 44.0), "New");
  EXPECT_TRUE(bd_.Existe_Despegue(TPuntoCoord(), "New"));
  EXPECT_EQ(test::Read_File(Fichero()), roto);
}

TEST_F(Despegues, TheTrackReaderNamesTheTakeOffThroughTheInstalledFinder) {
  Basedatos_Despegues().Descarga();
  Basedatos_Despegues().Anyade_Despegue(TPuntoCoord(1.0, 42.0), "Ager");
  vol_gps::Pon_Buscador_Despegues([](const TPuntoCoord& c, DString& n, double& d) {
    return Basedatos_Despegues().Despegue_Cercano(c, n, &d);
  });
  auto track = [](double lat) {
    auto t = std::make_unique<TVolGPS>(nullptr);
    for (int i = 0; i < 3; ++i) {
      auto* p = new TPuntVol;
      p->Coord = TPuntoCoord(1.0, lat + i * 0.001, 500);
      p->Estado |= ESTADO_PUNTO_POSICION;
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, 1, 10, 0, i);
      t->Inserta_Punto(p, -1, false);
    }
    return t;
  };
  auto cerca = track(42.005);  // about 556 m north
  cerca->Despegue = "unknown";
  cerca->Busca_Despegue();
  auto lejos = track(42.01);  // about 1112 m north
  lejos->Despegue = "unknown";
  lejos->Busca_Despegue();
  vol_gps::Pon_Buscador_Despegues(nullptr);
  Basedatos_Despegues().Descarga();
  EXPECT_STREQ(cerca->Despegue.Texto(), "Ager");
  EXPECT_STREQ(lejos->Despegue.Texto(), "unknown");
}

}  // namespace
