// The viewer operations around the mouse: removing elements in their order
// (locks, lists, undo), the cursor readout, the caption, the picture export
// read back, receiving waypoints without a device, and the live drawing of
// a recording track.
#include "Dib_formato.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

class Visor_Estado : public visor_test::Visor_Prueba {
 public:
  using Visor_Prueba::Visor_Prueba;
  void Texto_Estado(TColorIG color, const char* texto) override {
    color_estado = color;
    estado = texto;
  }
  TColorIG color_estado = TColorIG::Blanco();
  std::string estado;
};

class Estado : public visor_test::Entorno {
 protected:
  void Con_Referencia() {
    auto* m = new TMapa(nullptr);
    ASSERT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-3000, -3000), En_Metros(3000, 3000)), 1000, 1000,
                                      dc.Get_Proyeccion()));
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
  }
  TVolGPS* Track() {
    auto* t = new TVolGPS(nullptr);
    t->Color = TColorIG::Rojo();
    for (auto c : {En_Metros(-1000, -500), En_Metros(0, 300), En_Metros(1200, 600)}) {
      auto* p = new TPuntVol();
      p->Coord = c;
      p->Alt_GPS = 1234;
      t->Inserta_Punto(p, -1, false);
    }
    t->Calcula_Limites();
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
  TBalizas* Lista() {
    auto* l = new TBalizas(nullptr, 0);
    for (int i = 0; i < 3; ++i) {
      auto* b = new TBaliza(nullptr);
      b->Coord = En_Metros(i * 500.0, 0);
      l->Inserta_Baliza(b, -1, false);
    }
    l->Fichero.Asigna("/datos/cumbres.wpt");
    EXPECT_TRUE(visor.Anyade_Balizas(l));
    return &visor.Balizas_Activas();
  }
  Mapa dc{400, 300, 10.0};
  Visor_Estado visor{&dc};
};

TEST_F(Estado, RemovalFollowsItsOrderWithUndo) {
  TBalizas* l = Lista();
  TBaliza* b = &l->Elem(l->Primer_Indice() + 1);
  visor.Selecciona_Elemento(b);
  visor.Set_Polilinea_Editada(b);
  visor.Selecciona_Elemento(b);
  // A locked element stays.
  b->nblr = 1;
  EXPECT_FALSE(visor.Borra_Elemento(b));
  EXPECT_EQ(l->Num_Balizas(), 3);
  b->nblr = 0;
  l->Desmarca_Modificado();
  ASSERT_TRUE(visor.Borra_Elemento(b));
  EXPECT_EQ(l->Num_Balizas(), 2);
  EXPECT_TRUE(l->Esta_Modificado());
  EXPECT_EQ(visor.Senyalado(), nullptr);
  EXPECT_EQ(visor.Activo(), nullptr);
  // The undo step of kind removed puts it back.
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(l->Num_Balizas(), 3);
  EXPECT_FALSE(visor.Borra_Elemento(nullptr));

  // A route and a track go from their sets.
  auto* r = new TRuta(nullptr);
  visor.Rutas.Anyade_Ruta(r, -1);
  EXPECT_TRUE(visor.Borra_Elemento(r));
  EXPECT_EQ(visor.Rutas.Rutas.Num_Elems(), 0);
  TVolGPS* t = Track();
  EXPECT_TRUE(visor.Borra_Elemento(t));
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 0);
}

TEST_F(Estado, CursorReadoutAndCaption) {
  config->BarraStatus.Set_Valor("0,23,");
  Con_Referencia();
  TVolGPS* t = Track();
  visor.Pinta_Vista();
  TPointIG p;
  ASSERT_TRUE(dc.Coord_a_Pixel(t->Punto(1).Coord, p));
  visor.Pon_Cursor(p);
  EXPECT_TRUE(visor.Cursor_En_Punto);
  EXPECT_EQ(visor.Punto_Cursor, 1);
  EXPECT_EQ(visor.color_estado, TColorIG::Rojo());
  DString coordenada;
  visor.Coord_Lectura.Texto(coordenada, false);
  EXPECT_NE(visor.estado.find(coordenada.Texto()), std::string::npos) << visor.estado;
  // No relief: the ground altitude is "?".
  EXPECT_NE(visor.estado.find("?"), std::string::npos) << visor.estado;
  // Anywhere the readout takes the nearest point of a track; without one it
  // is on no point and takes the default colour.
  visor.Pon_Cursor(TPointIG(5, 5));
  EXPECT_TRUE(visor.Cursor_En_Punto);
  ASSERT_TRUE(visor.Borra_Elemento(t));
  visor.Pon_Cursor(TPointIG(5, 5));
  EXPECT_FALSE(visor.Cursor_En_Punto);
  EXPECT_EQ(visor.color_estado, TColorIG::Negro());

  Lista();
  visor.Compone_Titulo();
  EXPECT_NE(std::string(visor.Texto_Titulo.Texto()).find(": /datos/cumbres.wpt"), std::string::npos)
      << visor.Texto_Titulo.Texto();
}

TEST_F(Estado, PictureExportReadBack) {
  Con_Referencia();
  TVolGPS* t = Track();
  test::Temp_Dir carpeta;
  const std::string fichero = carpeta.File("vista.png");
  DString error;
  ASSERT_TRUE(visor.Exporta_Imagen(fichero.c_str(), error)) << error.Texto();
  TDibIGformat leida;
  ASSERT_TRUE(leida.Lee(fichero.c_str(), error)) << error.Texto();
  EXPECT_EQ(leida.Ancho(), 400);
  TPointIG p;
  ASSERT_TRUE(dc.Coord_a_Pixel(t->Punto(1).Coord, p));
  EXPECT_EQ(leida.Get_Pixel(p.x, p.y), TColorIG::Rojo());
  EXPECT_EQ(leida.Get_Pixel(390, 10), TColorIG::Blanco());
  // A folder that does not exist gives the writer's reason.
  EXPECT_FALSE(visor.Exporta_Imagen(carpeta.File("no/hay/vista.png").c_str(), error));
  EXPECT_FALSE(error.Es_Vacia());
}

TEST_F(Estado, ReceivingWaypointsWithoutADevice) {
  // No wait dialog is installed: every transfer fails.
  struct Caso {
    bool multiples;
    int listas, balizas;
  };
  for (const Caso& c : {Caso{false, 1, 0}, Caso{true, 1, 3}}) {
    SCOPED_TRACE(c.multiples);
    visor.Balizas.Listas.Vacia();
    config->Multiples_WaypointFiles.Set_Valor(c.multiples);
    TBalizas* l = Lista();
    EXPECT_FALSE(visor.Recibe_Balizas());
    // Off: the active list was emptied for the transfer; on: the new list went.
    EXPECT_EQ(visor.Balizas.Listas.Num_Elems(), c.listas);
    EXPECT_EQ(l->Num_Balizas(), c.balizas);
  }
  config->Multiples_WaypointFiles.Set_Valor(false);
}

TEST_F(Estado, LiveTrackDrawsItsNewSegments) {
  Con_Referencia();
  TVolGPS* t = Track();
  int ultimo = 0;
  visor.Pinta_Track_Vivo(t, ultimo);
  EXPECT_EQ(ultimo, 3);
  TPointIG a, b;
  ASSERT_TRUE(dc.Coord_a_Pixel(t->Punto(0).Coord, a));
  ASSERT_TRUE(dc.Coord_a_Pixel(t->Punto(1).Coord, b));
  EXPECT_EQ(dc.Pixel((a.x + b.x) / 2, (a.y + b.y) / 2), TColorIG::Rojo());
  // Only the segments from the last one drawn.
  dc.Limpia();
  auto* p = new TPuntVol();
  p->Coord = En_Metros(1500, 1000);
  t->Inserta_Punto(p, -1, false);
  visor.Pinta_Track_Vivo(t, ultimo);
  EXPECT_EQ(ultimo, 4);
  EXPECT_EQ(dc.Pixel((a.x + b.x) / 2, (a.y + b.y) / 2), TColorIG::Blanco());
  ASSERT_TRUE(dc.Coord_a_Pixel(t->Punto(3).Coord, b));
  EXPECT_GT(dc.Cuenta(TColorIG::Rojo()), 10);
}

}  // namespace
