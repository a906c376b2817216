// The terrain model over real grids: the layer chain sampled from a tile of
// 3601 x 3601 cells of 30 m and drawn with the map's colour, the classic
// model's quads, colours and base plate, and the regeneration thread: its
// stop while idle and during a rebuild, and an order that replaces a pending
// one.
#include <chrono>
#include <cmath>
#include <thread>

#include "Color_ig.h"
#include "Dem.h"
#include "Proy_utm.h"
#include "Relieve.h"
#include "Terreno_util.h"

namespace {

using terreno_test::En_Metros;

// The ground of the tiles: a plane rising 1 m every 100 m eastwards from
// 500 m at the centre (x 430000).
double Plano(double x) { return 500 + (x - 430000) / 100; }

class Modelo : public terreno_test::Terreno {
 protected:
  // A relief over a square grid of n x n cells of `celda` metres centred on
  // En_Metros(0, 0), altitudes from Plano.
  TRelieve* Relieve_Plano(int n, double celda) {
    auto* r = new TRelieve(&visor.Relieves);
    r->dem = new Tdem(r, r);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    const double medio = n * celda / 2;
    EXPECT_TRUE(r->dem->Crea_Vacia(p, 430000 - medio, 4600000 - medio, 430000 + medio, 4600000 + medio, celda, celda));
    for (int f = 0; f < r->dem->Num_Filas; ++f)
      for (int c = 0; c < r->dem->Num_Columnas; ++c)
        r->dem->Asigna_Altura(c, f, std::lround(Plano(r->dem->Celda_a_XY(c, f).x)));
    r->dem->Calcula_Max_Min();
    visor.Relieves.Anyade_Relieve(r, -1);
    return r;
  }
};

TEST_F(Modelo, TheLayerChainOverATileFollowsItsAltitudesAndShowsTheMap) {
  Relieve_Plano(3601, 30);
  Anyade_Mapa(TColorIG::Verde(), 400, 100.0);
  TModeloVisor3D modelo(&utm);
  modelo.Asigna_Visor(&visor);
  TQuadsCapaTotal& capas = *modelo.capas;
  TParamsCapas3D p;
  capas.Calcula_Parametros_Capas(En_Metros(0, 0), visor, vista, p, 0);
  // The default budget with 30 m data: seven layers of 7 x 7 points.
  EXPECT_EQ(p.num_layers, 7);
  EXPECT_EQ(p.num_polygons, 7);
  EXPECT_NEAR(p.resdemx, 30, 0.5);
  p.con_texturas = true;
  DString error;
  ASSERT_TRUE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) << error.Texto();
  int n = 0;
  for (TQuadsCapa* c = &capas; c; c = c->hija.get(), ++n) {
    SCOPED_TRACE(c->dx);
    ASSERT_EQ(c->quads.size(), 49u);
    for (int f = 0; f < 7; ++f)
      for (int k = 0; k < 7; ++k) {
        const vector2D xy = c->Rejilla_a_XY(k, f);
        if (std::fabs(xy.x - 430000) > 54000 - 30 || std::fabs(xy.y - 4600000) > 54000 - 30) continue;  // off the tile
        ASSERT_NEAR(c->Vertice(k, f).altitud, Plano(xy.x), 1.0) << k << " " << f;
      }
    // The normal leans west, against the rise (whole metres hide it at 30 m).
    if (c->dx > 100) EXPECT_LT(c->Vertice(3, 3).normal.x, 0);
  }
  EXPECT_EQ(n, 7);
  // Altitudes from the finest layer covering the point; the caller's default
  // outside every layer.
  EXPECT_NEAR(modelo.Altura(En_Metros(40, 10), -1), Plano(430040), 1.0);
  EXPECT_NEAR(modelo.Altura(En_Metros(30000, 0), -1), Plano(460000), 1.5);
  EXPECT_EQ(modelo.Altura(En_Metros(900000, 0), -1), -1);

  Camara_Vertical(En_Metros(0, 0), 3000);
  vista.Borra_Pantalla();
  modelo.Pinta(vista);
  const TColorIG c = Centro();
  EXPECT_LE(c.GetR(), 30);
  EXPECT_GE(c.GetG(), 150);
  EXPECT_LE(c.GetB(), 30);
}

TEST_F(Modelo, TheClassicModelCutsEachReliefInItsOwnColour) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TModeloVisor3D modelo(&utm);
  modelo.Asigna_Visor(&visor);
  const TRectCoord zona(En_Metros(-3000, -3000), En_Metros(3000, 3000));
  // One relief: the surface colour and the whole budget.
  Relieve_Plano(400, 30);
  modelo.Regenera(vista, zona, true);
  ASSERT_EQ(modelo.colores_relieves.size(), 1u);
  EXPECT_EQ(modelo.colores_relieves[0], TColorIG(uint32_t(config->Surface_3D_Color.Valor())));
  EXPECT_EQ(modelo.dems.Num_Elems(), 1);
  EXPECT_GT(modelo.quads.Num_Elems(), 100);
  EXPECT_LE(modelo.quads.Num_Elems(), 1000);
  EXPECT_EQ(modelo.Num_Elementos(), modelo.quads.Num_Elems() + modelo.paredes.Num_Elems());
  EXPECT_NEAR(modelo.Altura(En_Metros(100, 0), -1), Plano(430100), 2.0);
  // Two: each takes the next palette colour.
  Relieve_Plano(300, 40);
  Num_Colores_Paleta = 3;
  Paleta_Colores[0] = TColorIG::Azul();
  Paleta_Colores[1] = TColorIG::Verde();
  Paleta_Colores[2] = TColorIG::Amarillo();
  Indice_Color_Paleta = 0;
  modelo.Regenera(vista, zona, true);
  ASSERT_EQ(modelo.colores_relieves.size(), 2u);
  EXPECT_EQ(modelo.colores_relieves[0], TColorIG::Azul());
  EXPECT_EQ(modelo.colores_relieves[1], TColorIG::Verde());
  EXPECT_EQ(modelo.dems.Num_Elems(), 2);
  EXPECT_LE(modelo.quads.Num_Elems(), 1000);
  // The classic model is drawn: the map over the quads under the camera.
  Camara_Vertical(En_Metros(0, 0), 3000);
  vista.Borra_Pantalla();
  modelo.Pinta(vista);
  EXPECT_GE(Centro().GetR(), 200);
}

TEST_F(Modelo, WithMapsAndNoDemOnlyTheTexturedPlateIsDrawn) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TModeloVisor3D modelo(&utm);
  modelo.Asigna_Visor(&visor);
  modelo.Regenera(vista, TRectCoord(En_Metros(-3000, -3000), En_Metros(3000, 3000)), true);
  EXPECT_EQ(modelo.Num_Elementos(), 0);
  ASSERT_TRUE(modelo.textura.Calibracion);
  EXPECT_TRUE(modelo.textura.Textura.Es_Valida());
  // 6000 m at 100 m a pixel need 60 pixels: the smallest power of two of the
  // limit that carries them.
  EXPECT_EQ(modelo.textura.Textura.Tamanyo, 64);
  Camara_Vertical(En_Metros(0, 0), 3000);
  vista.Borra_Pantalla();
  modelo.Pinta(vista);
  EXPECT_GE(Centro().GetR(), 200);
  // An area needing fewer than 32 texture pixels gets no texture at all.
  modelo.Regenera(vista, TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)), true);
  EXPECT_FALSE(modelo.textura.Calibracion);
  vista.Borra_Pantalla();
  modelo.Pinta(vista);
  EXPECT_EQ(Centro(), TColorIG::Negro());
  // Render mode 1 switches shading on and keeps it.
  Relieve_Plano(200, 30);
  config->Modo_Shade.Set_Valor(false);
  config->Modo_Render_3D.Set_Valor(1);
  modelo.Regenera(vista, TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)), true);
  modelo.Pinta(vista);
  EXPECT_TRUE(config->Modo_Shade.Valor());
  config->Modo_Render_3D.Set_Valor(0);
}

TEST_F(Modelo, TheThreadStopsAtOnceWhenIdleAndCancelsARebuild) {
  {
    TThreadModelo3D hilo;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t0 = std::chrono::steady_clock::now();
    hilo.Acabate();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(hilo.terminado.load());
    EXPECT_LE(ms, 250);
    EXPECT_FALSE(hilo.Ocupado());
  }
  // A rebuild of a large layer, stopped while it samples the grid.
  Relieve_Plano(1000, 30);
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TQuadsCapaTotal capas(&utm);
  TParamsCapas3D p;
  p.resdemx = p.resdemy = 30;
  p.num_layers = 1;
  p.num_polygons = 31;
  DString error;
  ASSERT_TRUE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) << error.Texto();
  capas.num_puntos = 801;
  capas.Thread().Empieza(&capas, vector2D(430000, 4600000), &visor, &vista);
  while (!capas.thread->trabajando.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  capas.Acaba_Thread();
  EXPECT_FALSE(capas.thread);
  EXPECT_EQ(capas.CapaRegen.load(), nullptr);  // the cancelled replacement went
  EXPECT_EQ(capas.num_x, 31);                  // and the layer is as it was
  EXPECT_EQ(Cuenta_Avisos(5001), 0);
}

TEST_F(Modelo, TwoRebuildOrdersInARowCarryOutTheSecond) {
  Relieve_Plano(1000, 30);
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TQuadsCapaTotal capas(&utm);
  TParamsCapas3D p;
  p.resdemx = p.resdemy = 30;
  p.num_layers = 1;
  p.num_polygons = 601;
  DString error;
  ASSERT_TRUE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) << error.Texto();
  int repintados = 0;
  capas.Evento_Repinta = [&](int codigo) { repintados += codigo == 1; };
  Camara_Vertical(En_Metros(0, 0), 3000);
  TThreadModelo3D& hilo = capas.Thread();
  // While the worker rebuilds, two orders come in: the first waits, the
  // second replaces it (logged once) and only the second is carried out.
  hilo.Empieza(&capas, vector2D(430000 - 900, 4600000), &visor, &vista);
  while (!hilo.trabajando.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  hilo.Empieza(&capas, vector2D(430000 - 300, 4600000), &visor, &vista);
  EXPECT_EQ(Cuenta_Avisos(5005), 0);
  hilo.Empieza(&capas, vector2D(430000 + 600, 4600000), &visor, &vista);
  EXPECT_EQ(Cuenta_Avisos(5005), 1);
  std::vector<double> centros;
  for (int i = 0; i < 3000; ++i) {
    if (capas.regen_pendiente.load()) {
      capas.Pinta(vista);
      centros.push_back((capas.rectCapa.xIzq + capas.rectCapa.xDer) / 2 - 430000);
    }
    if (!hilo.Ocupado() && !capas.regen_pendiente.load() && !capas.CapaRegen.load()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Taken over around the first and the last centres, on the first layer's
  // own grid; the middle order was never carried out.
  ASSERT_EQ(centros.size(), 2u);
  EXPECT_NEAR(centros[0], -900, 1e-6);
  EXPECT_NEAR(centros[1], 600, 1e-6);
  EXPECT_NEAR(capas.Vertice(300, 300).altitud, Plano(430600), 1.0);
  EXPECT_EQ(repintados, 2);
}

}  // namespace
