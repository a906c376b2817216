// The level-of-detail layers: their sizes for a view, the chain built over
// the viewer's maps and drawn through the OpenGL context without a display,
// interpolation inside a layer, the render modes, the memory report, the
// judging of a view, and a layer rebuilt as a replacement and taken over at
// the next drawing together with the tracks' ground altitudes.
#include <cmath>

#include "Idioma_gps.h"
#include "Terreno_util.h"
#include "Vol_gps.h"

namespace {

using terreno_test::En_Metros;

class Capas : public terreno_test::Terreno {
 protected:
  // The chain for the view over En_Metros(0, 0), textures made at once.
  void Construye(TQuadsCapaTotal& capas, int presupuesto) {
    config->Numero_Triangulos_DEM.Set_Valor(presupuesto);
    TParamsCapas3D p;
    capas.Calcula_Parametros_Capas(En_Metros(0, 0), visor, vista, p, 0);
    p.con_texturas = true;
    DString error;
    ASSERT_TRUE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) << error.Texto();
  }
};

TEST_F(Capas, ParametersForTheView) {
  struct Caso {
    int sistema, presupuesto;
    double mpp_mapa;
    int capas, puntos, subdem;
    double res;
  };
  // Without a DEM the cells are 100 m; the budget sets the points per side
  // (6k + 1) and the layers until they cover [3D] Extension_Montanyas_3D;
  // maps finer than a texture can carry over the finest layer add texture
  // layers. One layer (system 1) widens its cells to cover the extension.
  const Caso casos[] = {
      {2, 1000, 10.0, 5, 13, 0, 100},      {2, 100000, 10.0, 3, 181, 1, 100},
      {2, 1000, 1.0, 5, 13, 1, 100},       {2, 1000, 0.1, 5, 13, 2, 100},
      {1, 1000, 10.0, 1, 31, 0, 100000.0 / 31}, {2, 500, 10.0, 5, 13, 0, 100},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.presupuesto);
    visor.Charts.Cierra_Todos();
    while (visor.Charts.Num_Mapas() > 0) visor.Charts.Quita_Mapa(&visor.Charts.Mapa(0));
    Anyade_Mapa(TColorIG::Rojo(), 100, k.mpp_mapa);
    config->Use_2004__3D_System.Set_Valor(k.sistema);
    config->Numero_Triangulos_DEM.Set_Valor(k.presupuesto);
    TQuadsCapaTotal capas(&utm);
    TParamsCapas3D p;
    capas.Calcula_Parametros_Capas(En_Metros(0, 0), visor, vista, p, 0);
    EXPECT_EQ(p.num_layers, k.capas);
    EXPECT_EQ(p.num_polygons, k.puntos);
    EXPECT_EQ(p.num_layers_subdem, k.subdem);
    EXPECT_EQ(p.exponent, 3);
    EXPECT_NEAR(p.resdemx, k.res, 1e-9);
    EXPECT_NEAR(p.resdemy, k.res * 0.9996, k.res * 0.001);
  }
  config->Use_2004__3D_System.Set_Valor(2);
  // Parameters below a millimetre build nothing.
  TQuadsCapaTotal capas(&utm);
  TParamsCapas3D malos;
  malos.resdemx = 0.0009;
  malos.resdemy = 1;
  malos.num_layers = 1;
  malos.num_polygons = 7;
  DString error;
  EXPECT_FALSE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, malos, nullptr, true, error));
  EXPECT_STREQ(error.Texto(), "Params error creating 3d layers");
  EXPECT_FALSE(capas.creada);
  EXPECT_EQ(capas.Num_Quads(), 0);
}

TEST_F(Capas, TheChainOverAMapShowsItsColourUnderTheCamera) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TModeloVisor3D modelo(&utm);
  modelo.Asigna_Visor(&visor);
  TQuadsCapaTotal& capas = *modelo.capas;
  Construye(capas, 1000);
  ASSERT_TRUE(modelo.Capas_Creadas());
  // Five layers of 13 x 13 points, each three times finer and placed on its
  // parent's grid.
  int n = 0;
  double dx = 8100;
  for (TQuadsCapa* c = &capas; c; c = c->hija.get(), dx /= 3, ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(c->creada);
    EXPECT_EQ(c->num_x, 13);
    EXPECT_EQ(c->quads.size(), 169u);
    EXPECT_NEAR(c->dx, dx, 1e-6);
    ASSERT_TRUE(c->textura);
    EXPECT_TRUE(c->textura->Textura.Es_Valida());
    if (c->padre) {
      const vector2D g = c->padre->XY_a_Rejilla(vector2D(c->rectCapa.xIzq, c->rectCapa.yInf));
      EXPECT_NEAR(g.x, std::round(g.x), 1e-6);
      EXPECT_EQ(c->rectSigCapa2[0], 4);
      EXPECT_EQ(c->rectSigCapa2[2], 8);
    }
    for (const TQuadCap& q : c->quads) ASSERT_EQ(q.altitud, 0.f);  // no DEM: flat
  }
  EXPECT_EQ(n, 5);
  EXPECT_EQ(capas.Num_Quads(), 5 * 169);
  EXPECT_EQ(modelo.Num_Elementos(), 5 * 169);
  EXPECT_STREQ(capas.Ultima_Capa()->texto.Texto(), "100.0-13");
  // 1200 m of a 100 m map need 12 texture pixels: a layer still gets 32.
  EXPECT_EQ(capas.Ultima_Capa()->textura->Textura.Ancho, 32);
  EXPECT_EQ(capas.textura->Textura.Ancho, 1024);

  Camara_Vertical(En_Metros(0, 0), 2000);
  vista.Borra_Pantalla();
  modelo.Pinta(vista);
  const TColorIG c = Centro();
  EXPECT_GE(c.GetR(), 250);
  EXPECT_LE(c.GetG(), 4);
  EXPECT_LE(c.GetB(), 4);

  // Above 500 km in space mode nothing is drawn.
  config->Space_3D_Enabled.Set_Valor(true);
  vista.Camara.Altitud = 600000;
  vista.Borra_Pantalla();
  modelo.Pinta(vista);
  EXPECT_EQ(Centro(), TColorIG::Negro());
  config->Space_3D_Enabled.Set_Valor(false);
}

TEST_F(Capas, RenderModesFourAndFiveDrawBlackLinesOverTheSurface) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TQuadsCapaTotal capas(&utm);
  Construye(capas, 1000);
  Camara_Vertical(En_Metros(0, 0), 2000);
  auto negros = [&](int modo) {
    config->Modo_Render_3D.Set_Valor(modo);
    capas.Calcula_Colores(vista, true);
    vista.Asigna_Color_Fondo(TColorIG::Blanco());
    vista.Borra_Pantalla();
    capas.Pinta(vista);
    TDibIG imagen;
    vista.Lee_Pixels(imagen);
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) n += imagen.Get_Pixel(x, y) == TColorIG::Negro();
    return n;
  };
  const int en_2 = negros(2), en_4 = negros(4), en_0 = negros(0), en_5 = negros(5);
  EXPECT_EQ(en_2, 0);
  EXPECT_EQ(en_0, 0);
  EXPECT_GT(en_4, 20);
  EXPECT_GT(en_5, 20);
  config->Modo_Render_3D.Set_Valor(0);
}

TEST_F(Capas, InterpolationInsideALayer) {
  TQuadsCapa capa(nullptr, &utm);
  capa.Prepara_Rejilla(vector2D(1000, 2000), 30, 30, 73);
  EXPECT_STREQ(capa.texto.Texto(), "30.0-73");
  EXPECT_EQ(capa.rectCapa.xIzq, 1000 - 36 * 30);
  EXPECT_EQ(capa.rectInterior.xDer, 1000 + 18 * 30);
  capa.Prepara_Rejilla(vector2D(1000, 2000), 10, 10, 3);
  // Points (990..1010, 1990..2010); altitudes 0, 10, 20 along x, + 100 per row.
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 3; ++c) {
      TQuadCap q;
      q.altitud = float(c * 10 + f * 100);
      capa.quads.push_back(q);
    }
  capa.Vertice(1, 1).altitud = 200;  // a peak in the middle
  struct Caso {
    double x, y;
    int tipo;
    double esperado;
  };
  const Caso casos[] = {
      {990, 1990, 0, 0},       {995, 1990, 0, 5},       {995, 1995, 0, (0 + 10 + 100 + 200) / 4.0},
      {1009.99, 1995, 0, (10 * 0.001 + 20 * 0.999 + 200 * 0.001 + 120 * 0.999) / 2},  // still inside
      {1010, 1995, 0, -1},  // on the last column: outside
      {989.9, 1995, 0, -1},    {995, 2010, 0, -1},
      // Kind 3: the larger of the two triangulations' planes.
      {995, 1995, 3, std::max(0 + (200 - 100) * 0.5 + (100 - 0) * 0.5, 100 + (200 - 100) * 0.5 + (200 - 10) * -0.5)},
      {998, 1991, 3, std::max(0 + (10 - 0) * 0.8 + (200 - 10) * 0.1, 0 + (10 - 0) * 0.8 + (100 - 0) * 0.1)},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.x);
    vector3D n;
    EXPECT_NEAR(capa.Interpola_Altura(vector2D(k.x, k.y), n, -1, k.tipo), k.esperado, 1e-9);
  }
  // The altitude query answers the caller's default outside, and a finer
  // layer answers before its parent.
  TPuntoCoord fuera;
  ASSERT_TRUE(utm.XY_a_Grados(vector2D(5000, 5000), fuera, -1));
  EXPECT_EQ(capa.Altura(fuera, -7), -7);
}

TEST_F(Capas, MemoryReport) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TModeloVisor3D modelo(&utm);
  modelo.Asigna_Visor(&visor);
  Construye(*modelo.capas, 1000);
  int64_t suma = 0;
  for (TQuadsCapa* c = modelo.capas.get(); c; c = c->hija.get()) {
    EXPECT_EQ(c->Memoria(), 169 * 92 + c->cache.capacidad * 88);
    suma += c->Memoria();
  }
  DString texto;
  TEstadisticaTexturas e;
  modelo.Informe_Memoria(texto, &e);
  EXPECT_EQ(e.Num, 5);
  EXPECT_GT(e.Memoria, 0);
  EXPECT_NE(texto.Busca_Texto("3D layers: 5\r\n"), -1) << texto.Texto();
  EXPECT_NE(texto.Busca_Texto("Polygons: 845\r\n"), -1) << texto.Texto();
  EXPECT_NE(texto.Busca_Texto("Textures: 5\r\n"), -1) << texto.Texto();
  EXPECT_NE(texto.Busca_Texto(" Mb\r\n"), -1);
  (void)suma;
}

TEST_F(Capas, JudgingTheView) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TQuadsCapaTotal capas(&utm);
  Construye(capas, 1000);
  // Looking straight down from 1000 m at a point 600 m north of the centre:
  // the ground under the lower edge of the window (30 degrees off the
  // vertical) is near the centre; no heading on the ground.
  Camara_Vertical(En_Metros(0, 600), 1000);
  TDatosVistaCapas v;
  ASSERT_TRUE(capas.Calcula_Datos_Vista(vista, visor, v));
  EXPECT_TRUE(v.valida && v.izq_ok && v.der_ok);
  EXPECT_EQ(v.direccion.x, 0);
  EXPECT_EQ(v.direccion.y, 0);
  EXPECT_NEAR(v.suelo_centro.y - 4600000, 600 - 577, 60);
  EXPECT_NEAR(v.distancia_ojo, 1155, 60);
  EXPECT_NEAR(v.dist_media, 577, 60);
  vector2D centro;
  bool parar = false;
  for (TQuadsCapa* c = capas.Ultima_Capa(); c; c = c->padre) {
    SCOPED_TRACE(c->dx);
    EXPECT_TRUE(c->Vista_Cubierta(v, centro, parar));
    EXPECT_TRUE(c->activa);
  }
  // Nothing to do: the check orders nothing.
  EXPECT_FALSE(capas.Comprueba_Regeneracion(visor, vista, true, nullptr, true));
  ASSERT_TRUE(capas.thread);
  EXPECT_FALSE(capas.thread->Ocupado());
  // Farther from the ground than a layer's width: that layer and the finer
  // ones go inactive (the first layer never does) and are not drawn.
  TDatosVistaCapas lejos = v;
  lejos.distancia_ojo = 13 * 300 + 1;
  parar = false;
  for (TQuadsCapa* c = capas.Ultima_Capa(); c; c = c->padre) c->Vista_Cubierta(lejos, centro, parar);
  int activas = 0;
  for (TQuadsCapa* c = &capas; c; c = c->hija.get()) activas += c->activa;
  EXPECT_EQ(activas, 3);  // the layers of 100 m and 300 m cells are 1300 m and 3900 m wide
  // The view's ground point leaves the finest layer's inner half but stays
  // well inside its parent's: the finest layer is rebuilt around it.
  TDatosVistaCapas movida = v;
  movida.dist_media = 0;
  movida.suelo_centro = vector2D(430000 + 400, 4600000);
  parar = false;
  EXPECT_FALSE(capas.Ultima_Capa()->Vista_Cubierta(movida, centro, parar));
  EXPECT_FALSE(parar);
  EXPECT_NEAR(centro.x, 430400, 1e-9);  // no heading: the point itself
  // Too near its parent's border: the layer waits and the parent moves first.
  movida.suelo_centro = vector2D(430000 + 700, 4600000);
  for (TQuadsCapa* c = &capas; c; c = c->hija.get()) c->activa = true;
  parar = false;
  EXPECT_TRUE(capas.Ultima_Capa()->Vista_Cubierta(movida, centro, parar));
  EXPECT_TRUE(parar);
  EXPECT_FALSE(capas.Ultima_Capa()->padre->Vista_Cubierta(movida, centro, parar));
}

TEST_F(Capas, AReplacementIsTakenOverWithTheTracksAtTheNextDrawing) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TModeloVisor3D modelo(&utm);
  modelo.Asigna_Visor(&visor);
  TQuadsCapaTotal& capas = *modelo.capas;
  Construye(capas, 1000);
  auto* track = new TVolGPS(nullptr);
  TPuntVol* p = new TPuntVol(track);
  p->Coord = En_Metros(10, 10);
  p->Pon_Altitudes(350);
  track->Puntos.Inserta(p);
  visor.Vuelos.Vuelos.Inserta(track);
  int repintados = 0;
  capas.Evento_Repinta = [&](int codigo) { repintados += codigo == 1; };
  TQuadsCapa* media = capas.hija.get();  // has a hija of its own
  ASSERT_TRUE(media && media->hija);
  const TRectangulo2D antes = media->rectCapa;
  const vector2D centro(antes.xIzq + (antes.xDer - antes.xIzq) / 2 + 8100, antes.yInf + (antes.ySup - antes.yInf) / 2);
  TMonitorProc monitor;
  media->Evento_Repinta = capas.Evento_Repinta;
  TQuadsCapa::Orden_Regeneracion_Thread(*media, centro, visor, vista, monitor, nullptr, true);
  TQuadsCapa* nueva = media->CapaRegen.load();
  ASSERT_NE(nueva, nullptr);
  EXPECT_FALSE(nueva->bloqueada.load());
  EXPECT_TRUE(capas.regen_pendiente.load());
  EXPECT_EQ(repintados, 1);
  EXPECT_EQ(nueva->hija.get(), media->hija.get());  // shared while it waits
  // Nothing visible has changed yet: the layer, its hija's border and the
  // tracks' ground altitudes wait for the takeover.
  EXPECT_EQ(media->rectCapa.xIzq, antes.xIzq);
  EXPECT_EQ(p->Alt_Suelo_3D, -1.f);
  // A second order while a replacement waits is refused.
  EXPECT_FALSE(capas.Comprueba_Regeneracion(visor, vista, true, nullptr, true));
  Camara_Vertical(En_Metros(0, 0), 2000);
  capas.Pinta(vista);
  EXPECT_EQ(media->CapaRegen.load(), nullptr);
  EXPECT_FALSE(capas.regen_pendiente.load());
  EXPECT_NEAR(media->rectCapa.xIzq, antes.xIzq + 8100, 1e-6);
  EXPECT_TRUE(media->creada);
  EXPECT_TRUE(media->textura_anterior);
  ASSERT_TRUE(media->textura);
  EXPECT_TRUE(media->textura->Textura.Es_Valida());
  // The hija stays where it was; its place in the moved parent follows.
  EXPECT_EQ(media->hija->rectSigCapa2[0], 4 - 3);
  EXPECT_EQ(p->Alt_Suelo_3D, 0.f);
}

TEST_F(Capas, TrackPointsOutsideEveryLayerKeepTheirOwnAltitude) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TQuadsCapaTotal capas(&utm);
  Construye(capas, 1000);
  auto* track = new TVolGPS(nullptr);
  for (double este : {0.0, 500000.0}) {
    TPuntVol* p = new TPuntVol(track);
    p->Coord = En_Metros(este, 0);
    p->Pon_Altitudes(350);
    track->Puntos.Inserta(p);
  }
  visor.Vuelos.Vuelos.Inserta(track);
  capas.Actualiza_Alturas_Tracks(visor);
  EXPECT_EQ(track->Punto(0).Alt_Suelo_3D, 0.f);
  EXPECT_EQ(track->Punto(1).Alt_Suelo_3D, 350.f);
  EXPECT_EQ(capas.Altura(En_Metros(500000, 0), -5), -5);
}

}  // namespace
