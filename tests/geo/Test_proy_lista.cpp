/*
 * Checks the list of projection prototypes: lookup by number and name, coordinate texts, and use
 * from several threads. The fixture fills the list through its own member, and the tests then read
 * it as the global Lista_Proyecciones. Clones must keep the number and dynamic type of their
 * prototype.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Proy_britanica.h"
#include "Proy_geograficas.h"
#include "Proy_mercator.h"
#include "Proy_nacionales.h"
#include "Proy_tm.h"
#include "Proy_util.h"
#include "Proy_utm.h"
#include "Punt_coords.h"

using namespace geo_test;

namespace {

class ProyLista : public ::testing::Test {
 protected:
  void SetUp() override {
    Carga_Datums_Idioma();
    lista.Anyade(new TProyeccionDefault);
    lista.Anyade(new TProyeccionUTM);
    lista.Anyade(new TProyeccionLatLon);
    lista.Anyade(new TProyeccionMercator);
    lista.Anyade(new TProyeccionTransversalMercator);
    lista.Anyade(new TProyeccion_TM_BNG);
    lista.Anyade(new TProyeccion_TM_Irish);
    lista.Anyade(new TProyeccionSuiza);
    lista.Anyade(new TProyeccionSuecia);
    lista.Anyade(new TProyeccionHolanda);
    lista.Anyade(new TProyeccionPolyconic);
  }
  Config_Prueba cfg{1, 0};
  Lista_Prueba lista;
};

}  // namespace

TEST_F(ProyLista, PrototypesFoundByNumberAndName) {
  // One number for each prototype added in SetUp, in the same order.
  const int numeros[] = {19, 0, 1, 2, 3, 6, 7, 14, 15, 22, 18};
  for (int n : numeros) {
    TProyeccionVirtual* p = Lista_Proyecciones.Busca_Numero(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(Lista_Proyecciones.Busca_Nombre(p->Nombre_Corto()), p) << n;
    auto c = Clon(*p);
    EXPECT_EQ(c->Numero, n);
    EXPECT_EQ(typeid(*c), typeid(*p));
  }
  EXPECT_EQ(Lista_Proyecciones.Busca_Nombre("transversal mercator")->Numero, 3);
  // 23 is an Earth-centred projection, which SetUp does not add, so the lookup gives null.
  EXPECT_EQ(Lista_Proyecciones.Busca_Numero(23), nullptr);
}

TEST_F(ProyLista, CoordinateTextsWithGridLetters) {
  // Texts convert in the configured datum (WGS 84 here).
  TPuntoCoord norwich(1.2974, 52.6309);
  DString t;
  norwich.Texto_Sistema(6, t, false);
  EXPECT_EQ(t.Busca_Texto("TG  x="), 0) << t.Texto();
  TPuntoCoord dublin(-6.2603, 53.3498);
  dublin.Texto_Sistema(7, t, true);
  EXPECT_EQ(t.Busca_Texto("O\t"), 0) << t.Texto();
  TPuntoCoord zurich(8.5, 47.3);
  zurich.Texto_Sistema(14, t, false);
  // The text rounds to whole metres: 680187.8055 becomes 680188 and 239181.4198 becomes 239181.
  EXPECT_STREQ(t.Texto(), "x=680188  y=239181");
}

TEST_F(ProyLista, PrototypesConvertOnManyThreadsAtOnce) {
  // Coordinate texts call the prototypes directly from any thread: the
  // results must be those of one thread alone.
  const int n = Lista_Proyecciones.Num_Elems();
  std::vector<vector3D> esperado;
  // Longitudes run from -9 to 15 and latitudes from 35 to 55.9; the pairs repeat after 100 points,
  // but the altitude i does not.
  auto punto = [](int i) { return TPuntoGrados(-9 + (i % 25), 35 + (i % 20) * 1.1, i); };
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 200; ++i) {
      vector3D xyz(0, 0, 0);
      Lista_Proyecciones.Prototipos.Elem(k).Grados_a_Proyeccion(punto(i), xyz, 0);
      esperado.push_back(xyz);
    }
  // Each thread increments its own element, so the counters need no lock.
  std::vector<int> errores(4, 0);
  std::vector<std::thread> hilos;
  for (int h = 0; h < 4; ++h)
    hilos.emplace_back([&, h] {
      for (int vuelta = 0; vuelta < 5; ++vuelta)
        for (int k = 0; k < n; ++k)
          for (int i = 0; i < 200; ++i) {
            const TProyeccionVirtual& p = Lista_Proyecciones.Prototipos.Elem_Const(k);
            vector3D xyz(0, 0, 0);
            p.Grados_a_Proyeccion(punto(i), xyz, 0);
            // The same layout as the filling loop: 200 results per prototype, so k = 2, i = 5 is
            // element 405.
            const vector3D& e = esperado[k * 200 + i];
            // Exact comparison is right here: equal input through the same code must give equal
            // bits unless threads disturb each other.
            if (xyz.x != e.x || xyz.y != e.y) ++errores[h];
            TPuntoGrados g;
            // The inverse runs to mix both directions across threads; its result is not compared.
            p.Proyeccion_a_Grados(e, g, 0);
          }
    });
  // The counters may be read only after all threads have joined.
  for (auto& h : hilos) h.join();
  for (int e : errores) EXPECT_EQ(e, 0);
}
