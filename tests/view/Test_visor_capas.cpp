// A layer set's menu in the data tree, carried out by the viewer on an
// editable vector map: sort by layer, drop the lines' own styles, bounds and
// layers again, thin the lines (tolerance 100 m in the view's projection).
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Polilineas.h"
#include "Vector_comandas.h"
#include "Visor_util.h"
#include "Zona_mapa.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

class CapasVisor : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    cjto().Capas.Anyade_Capa(20, true, 0, nullptr, nullptr, 1.0);
    cjto().Capas.Anyade_Capa(10, true, 0, nullptr, nullptr, 1.0);
  }
  TCjtoPolilineasCoords& cjto() { return zona.Polilineas; }
  // A line in metres east and north of the view's centre.
  TPolilineaCoords* Linea(const char* nombre, int capa, const std::vector<std::pair<double, double>>& metros) {
    auto* p = new TPolilineaCoords(nullptr);
    for (auto& m : metros) p->Anyade_Punto(En_Metros(m.first, m.second));
    p->Tipo_Polilinea = POLIL_PK;
    p->Num_Capa = capa;
    p->Fichero = nombre;
    p->Calcula_Limites();
    cjto().Anyade_Polilinea(p);
    return p;
  }
  std::vector<std::string> Nombres() {
    std::vector<std::string> v;
    for (int i = 0; i < cjto().Num_Polilineas(); ++i) v.emplace_back(cjto().Polilinea(i).Fichero.Texto());
    return v;
  }
  void Limpia_Modificado() {
    zona.Desmarca_Modificado();
    cjto().Desmarca_Modificado();
  }
  // As the data tree runs it: the element is the layer set.
  void Ejecuta(int id) {
    Limpia_Modificado();
    EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(id, &cjto().Capas, 0, nullptr)) << id;
    EXPECT_TRUE(zona.Esta_Modificado()) << id << ": the map is marked modified";
  }

  Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
  TZonaMapa zona{nullptr};
};

}  // namespace

// The menu the tree shows for the set, in the set's order.
TEST_F(CapasVisor, TheMenuOfTheSet) {
  TVectorComandas m;
  ASSERT_TRUE(cjto().Capas.Crea_Menu_Contextual(m, 0));
  std::vector<int> ids;
  for (int i = 0; i < m.Num_Elems(); ++i) ids.push_back(m.Elem(i).Id);
  EXPECT_EQ(ids, (std::vector<int>{366, 371, 376, 370, 377}));
}

// 370: the set's lines grouped by layer, in the order of its layers (20 then
// 10), each layer keeping its lines' order; a layer not in the set goes last.
TEST_F(CapasVisor, SortByLayer) {
  Linea("a10", 10, {{0, 0}, {10, 0}});
  Linea("b20", 20, {{0, 0}, {10, 0}});
  Linea("c99", 99, {{0, 0}, {10, 0}});
  Linea("d10", 10, {{0, 0}, {10, 0}});
  Linea("e20", 20, {{0, 0}, {10, 0}});
  Ejecuta(370);
  EXPECT_EQ(Nombres(), (std::vector<std::string>{"b20", "e20", "a10", "d10", "c99"}));
  EXPECT_TRUE(cjto().Ordenado_Por_Capas);
}

// 371: every line loses its own style and draws with its layer's.
TEST_F(CapasVisor, RemoveTheLinesOwnStyles) {
  Linea("a", 10, {{0, 0}, {10, 0}})->Crea_Atributos();
  Linea("b", 20, {{0, 0}, {10, 0}})->Crea_Atributos();
  Linea("c", 20, {{0, 0}, {10, 0}});
  Ejecuta(371);
  for (int i = 0; i < cjto().Num_Polilineas(); ++i) EXPECT_EQ(cjto().Polilinea(i).Atributos, nullptr) << i;
  EXPECT_EQ(cjto().Num_Polilineas(), 3);
}

// 376: a layer that lines name but the set lacks is made ("Layer-30"), one
// that no line uses goes, and the bounds take in every line.
TEST_F(CapasVisor, BoundsAndLayersAgain) {
  Linea("a", 10, {{0, 0}, {100, 0}});
  Linea("b", 30, {{-500, -200}, {800, 400}});
  cjto().Limites_Conjunto = TRectCoord();
  Ejecuta(376);
  ASSERT_NE(cjto().Capas.Busca_Capa(30), nullptr);
  EXPECT_STREQ(cjto().Capas.Busca_Capa(30)->Nombre_Capa.Texto(), "Layer-30");
  EXPECT_EQ(cjto().Capas.Busca_Capa(20), nullptr) << "used by no line";
  ASSERT_NE(cjto().Capas.Busca_Capa(10), nullptr);
  // The box of the two corners, as the test reads the fixture.
  const TRectCoord esperado(En_Metros(-500, -200), En_Metros(800, 400));
  ASSERT_TRUE(cjto().Limites_Conjunto.Valido);
  for (auto [a, b] : {std::pair{cjto().Limites_Conjunto.Esquina1.Coord_Grados(), esperado.Esquina1.Coord_Grados()},
                      std::pair{cjto().Limites_Conjunto.Esquina2.Coord_Grados(), esperado.Esquina2.Coord_Grados()}}) {
    // The lines' boxes are single floats: about 0.2 m.
    EXPECT_NEAR(a.Longitud, b.Longitud, 2e-6);
    EXPECT_NEAR(a.Latitud, b.Latitud, 2e-6);
  }
}

// 377 with the view's projection (UTM, metres) and tolerance 100 m. The line:
// 0 (0,0), 1 (100,30), 2 (200,-40), 3 (300,250), 4 (400,0), 5 (500,10),
// 6 (600,0). By hand: 3 is 250 m off 0-6 and stays; 2 is 158.8 m off 0-3 and
// stays, 1 is 49.0 m off 0-2 and goes; 4 is 128.0 m off 3-6 and stays, 5 is
// 10 m off 4-6 and goes. A vertex 99 m off its chord goes, one 101 m off
// stays: the tolerance is 100.
TEST_F(CapasVisor, SimplifyTheLines) {
  Linea("dp", 10, {{0, 0}, {100, 30}, {200, -40}, {300, 250}, {400, 0}, {500, 10}, {600, 0}});
  Linea("99", 10, {{0, 1000}, {300, 1099}, {600, 1000}});
  Linea("101", 10, {{0, 2000}, {300, 2101}, {600, 2000}});
  Ejecuta(377);
  auto metros = [](const TPolilineaCoords& p) {
    std::vector<std::pair<long, long>> v;
    const TPuntoCoord o = En_Metros(0, 0);
    TPuntoUTM cero;
    o.A_UTM(cero, -1);
    for (int i = 0; i < p.Num_Puntos(); ++i) {
      TPuntoUTM u;
      p.Punto(i).A_UTM(u, -1);
      v.push_back({std::lround(u.x - cero.x), std::lround(u.y - cero.y)});
    }
    return v;
  };
  EXPECT_EQ(metros(cjto().Polilinea(0)),
            (std::vector<std::pair<long, long>>{{0, 0}, {200, -40}, {300, 250}, {400, 0}, {600, 0}}));
  EXPECT_EQ(cjto().Polilinea(1).Num_Puntos(), 2);
  EXPECT_EQ(cjto().Polilinea(2).Num_Puntos(), 3);
}

// Another element (a single layer) is not a layer set: nothing changes, and
// the command still counts as handled.
TEST_F(CapasVisor, OnlyOnALayerSet) {
  Linea("a10", 10, {{0, 0}, {10, 0}});
  Linea("b20", 20, {{0, 0}, {10, 0}});
  for (int id : {370, 371, 376, 377}) {
    Limpia_Modificado();
    EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(id, &cjto().Capas.Capa(0), 0, nullptr)) << id;
    EXPECT_FALSE(zona.Esta_Modificado()) << id;
  }
  EXPECT_EQ(Nombres(), (std::vector<std::string>{"a10", "b20"}));
}
