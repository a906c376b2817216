// A map in the data tree: its children, fields, drops and context menu.
#include <gtest/gtest.h>

#include "Balizas.h"
#include "Baliza.h"
#include "Campos.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Pintura_util.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

using namespace pintura_test;

class MapaElemento : public Entorno_Pintura {};

// A track that says when it is really deleted.
class TVolSonda : public TVolGPS {
 public:
  // The flag is borrowed and only the destructor writes to it, so the test starts it as false and
  // keeps it alive longer than the track.
  TVolSonda(bool* borrado) : TVolGPS(nullptr), borrado_(borrado) {}
  ~TVolSonda() override { *borrado_ = true; }

 private:
  bool* borrado_;
};

// A vector map that draws nothing and refuses nothing.
class TVectorialFalso : public TMapaVectorialInterfaz {
 public:
  explicit TVectorialFalso(TElementoGPS* padre) : TMapaVectorialInterfaz(padre) {}
  bool Abre_Vectorial(const char*, DString&, TMonitorProc*, TPolilineaCoords*, int) override { return true; }
  bool Carga_Datos(const char*, const TProyeccion&, int, DString&, TMonitorProc*) override { return true; }
  bool Lee_Capas(TFicheroQOR&, DString&) override { return true; }
  bool Escribe_Capas(TFicheroQOR&) override { return true; }
};

TEST_F(MapaElemento, ChildrenSavingAndReloadPeriod) {
  TMapa contenedor(nullptr);
  contenedor.Submapas = new TVecSubMapas;
  for (int i = 0; i < 3; ++i) contenedor.Submapas->Mapas.Inserta(new TMapa(&contenedor));
  // Three sub-maps count as a single child here, while Lista_Hijos below yields the three maps
  // themselves.
  EXPECT_EQ(contenedor.Num_Hijos(), 1);
  VectorP<TElementoGPS> hijos(5, 5, false);
  contenedor.Lista_Hijos(hijos);
  EXPECT_EQ(hijos.Num_Elems(), 3);
  // Moving the last sub-map further fails and changes nothing.
  TMapa* ultimo = &contenedor.Submapas->Mapas.Elem(2);
  EXPECT_FALSE(contenedor.Mueve_Hijo(ultimo, 1));
  EXPECT_EQ(&contenedor.Submapas->Mapas.Elem(2), ultimo);
  // The second argument is an offset from the current position, not a target index: 2 - 2 puts the
  // map first, whereas 2 + 1 above would pass the end.
  EXPECT_TRUE(contenedor.Mueve_Hijo(ultimo, -2));
  EXPECT_EQ(&contenedor.Submapas->Mapas.Elem(0), ultimo);

  // The two checks differ only in the extension of the name: .dxf cannot be saved, .imp can.
  TMapa dxf(nullptr);
  dxf.Fichero.Asigna("/mapas/plano.dxf");
  EXPECT_FALSE(dxf.Se_Puede_Grabar());
  dxf.Fichero.Asigna("/mapas/plano.imp");
  EXPECT_TRUE(dxf.Se_Puede_Grabar());

  auto m = Mapa_Con(Imagen_Lisa(10, 10, TColorIG::Rojo()), 0, 0, 1.0);
  // The picture gets an http address before the fields are listed, and field 828, which sets
  // Periodo_Recarga, must then be among them.
  m->Fichero_Imagen.Asigna("http://servidor/mapa.png");
  TCampos campos;
  m->Retorna_Lista_Campos(campos);
  EXPECT_GE(campos.Busca_Campo(828), 0);
  struct Caso {
    double valor;
    int unidad;
    double segundos;
  };
  // The stored period depends on the unit as well as the number: 2 in unit 101 becomes 120, while
  // 30 in unit 100 and 0.5 in unit 0 both become 60.
  for (const Caso& k : {Caso{30, 100, 60}, Caso{2, 101, 120}, Caso{0.5, 0, 60}}) {
    TValCampo v;
    v.Pon_Valor(k.valor);
    v.Unidad = k.unidad;
    EXPECT_TRUE(m->Asigna_Val_Campo(828, v));
    EXPECT_DOUBLE_EQ(m->Periodo_Recarga, k.segundos) << k.valor;
  }
  TValCampo z;
  z.Pon_Valor(2);
  m->Asigna_Val_Campo(833, z);
  z.Pon_Valor(10);
  m->Asigna_Val_Campo(834, z);
  // Fields 833 and 834 set the lower and upper scale, and both limits are inclusive: 2.0 and 10.0
  // still show the map, 1.9 and 10.1 do not.
  for (const auto& [escala, visible] : {std::pair{1.9, false}, {2.0, true}, {10.0, true}, {10.1, false}})
    EXPECT_EQ(m->Visible_A_Escala(escala), visible) << escala;
}

TEST_F(MapaElemento, DropsGoToTheCompanions) {
  auto m = Mapa_Con(Imagen_Lisa(10, 10, TColorIG::Rojo()), 0, 0, 1.0);
  // The name must be set before the drop, because the waypoint companion is expected beside it
  // under the same base name, as hoja.MMK.
  m->Fichero.Asigna(dir.File("hoja.imp").c_str());
  EXPECT_FALSE(m->Acepta_Elemento(nullptr, true));
  auto* lista = new TBalizas(nullptr);
  auto* b = new TBaliza(lista);
  b->Coord = En_Metros(1, 1);
  lista->Inserta_Baliza(b, -1, false);
  EXPECT_TRUE(m->Acepta_Elemento(lista, true));
  EXPECT_TRUE(m->Anyade_Elemento(lista, 0));  // the dropped set is taken over
  ASSERT_NE(m->Balizas_Mapa, nullptr);
  EXPECT_EQ(m->Balizas_Mapa->Num_Balizas(), 1);
  EXPECT_TRUE(TStringNomFitx(dir.File("hoja.MMK").c_str()).Existe());
  EXPECT_EQ(m->Num_Hijos(), 1);

  bool borrado = false;
  auto* t = new TVolSonda(&borrado);
  EXPECT_TRUE(m->Anyade_Elemento(t, 0));
  // The dropped track is destroyed during the call, so t dangles from here on and Track_Mapa has
  // to be a different object.
  EXPECT_TRUE(borrado);
  ASSERT_NE(m->Track_Mapa, nullptr);
  EXPECT_TRUE(m->Track_Mapa->Fichero.Es_Extension("PLE"));

  // A map with a vector map does not take waypoint sets.
  auto v = Mapa_Con(Imagen_Lisa(10, 10, TColorIG::Rojo()), 0, 0, 1.0);
  v->Mapa_Vectorial = new TVectorialFalso(v.get());
  // This set can live on the stack because a refused drop leaves it with the caller; an accepted
  // one would be taken over by the map.
  TBalizas otra(nullptr);
  EXPECT_FALSE(v->Anyade_Elemento(&otra, 0));
}

TEST_F(MapaElemento, ShortContextMenuOfANamedRasterMap) {
  auto m = Mapa_Con(Imagen_Lisa(10, 10, TColorIG::Rojo()), 0, 0, 1.0);
  TVectorComandas menu;
  EXPECT_TRUE(m->Crea_Menu_Contextual(menu, 1));
  std::vector<int> ids;
  for (int i = 0; i < menu.Num_Elems(); ++i) ids.push_back(menu.Elem(i).Id);
  // The comparison covers order and repeats: 10 appears twice, and the last entry, with id -1, is
  // the one that carries the submenu read below.
  EXPECT_EQ(ids, (std::vector<int>{354, 353, 363, 10, 10, -1}));
  ASSERT_NE(menu.Elem(5).Submenu, nullptr);
  std::vector<int> sub;
  for (int i = 0; i < menu.Elem(5).Submenu->Num_Elems(); ++i) sub.push_back(menu.Elem(5).Submenu->Elem(i).Id);
  EXPECT_EQ(sub, (std::vector<int>{358, 357, 10, 303}));
}

}  // namespace
