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
// Hills, for borders that a coarser layer cannot follow exactly.
double Colinas(double x, double y) { return 800 + 300 * std::sin((x - 430000) / 700.0) * std::cos((y - 4600000) / 900.0); }

class Modelo : public terreno_test::Terreno {
 protected:
  // A relief over a square grid of n x n cells of `celda` metres centred on
  // En_Metros(0, 0), altitudes from Plano.
  TRelieve* Relieve_Plano(int n, double celda, bool colinas = false, TRelieve** salida = nullptr) {
    auto* r = new TRelieve(&visor.Relieves);
    r->dem = new Tdem(r, r);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    const double medio = n * celda / 2;
    EXPECT_TRUE(r->dem->Crea_Vacia(p, 430000 - medio, 4600000 - medio, 430000 + medio, 4600000 + medio, celda, celda));
    for (int f = 0; f < r->dem->Num_Filas; ++f)
      for (int c = 0; c < r->dem->Num_Columnas; ++c)
      {
        const vector2D xy = r->dem->Celda_a_XY(c, f);
        r->dem->Asigna_Altura(c, f, std::lround(colinas ? Colinas(xy.x, xy.y) : Plano(xy.x)));
      }
    r->dem->Calcula_Max_Min();
    visor.Relieves.Anyade_Relieve(r, -1);
    if (salida) *salida = r;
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
  p.num_layers = 2;
  p.num_polygons = 31;
  DString error;
  ASSERT_TRUE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) << error.Texto();
  int reconstruidas = 0;
  capas.Evento_Repinta = [&](int codigo) { reconstruidas += codigo == 1; };
  capas.hija->Evento_Repinta = capas.Evento_Repinta;
  TThreadModelo3D& hilo = capas.Thread();
  // While the worker rebuilds a large hija, two orders for the first layer
  // come in: the second replaces the first (logged once) and only it is
  // carried out.
  capas.hija->num_puntos = 601;
  hilo.Empieza(capas.hija.get(), vector2D(430000, 4600000), &visor, &vista);
  while (!hilo.trabajando.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  hilo.Empieza(&capas, vector2D(430000 - 270, 4600000), &visor, &vista);
  EXPECT_EQ(Cuenta_Avisos(5005), 0);
  hilo.Empieza(&capas, vector2D(430000 + 540, 4600000), &visor, &vista);
  EXPECT_EQ(Cuenta_Avisos(5005), 1);
  for (int i = 0; i < 6000 && hilo.Ocupado(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(hilo.Ocupado());
  EXPECT_EQ(reconstruidas, 2);  // the hija and the first layer once
  TQuadsCapa* nueva = capas.CapaRegen.load();
  ASSERT_NE(nueva, nullptr);
  EXPECT_NEAR((nueva->rectCapa.xIzq + nueva->rectCapa.xDer) / 2 - 430000, 540, 1e-6);
  EXPECT_NEAR(nueva->Vertice(15, 15).altitud, Plano(430540), 1.0);
  EXPECT_NE(capas.hija->CapaRegen.load(), nullptr);
  EXPECT_EQ(Cuenta_Avisos(5005), 1);
}

TEST_F(Modelo, TheHijaBorderChangesOnlyAtTheTakeover) {
  TRelieve* relieve = Relieve_Plano(1200, 30, true);
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TQuadsCapaTotal capas(&utm);
  TParamsCapas3D p;
  p.resdemx = p.resdemy = 30;
  p.num_layers = 3;
  p.num_polygons = 31;
  p.exponent = 3;
  DString error;
  ASSERT_TRUE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) << error.Texto();
  TQuadsCapa* media = capas.hija.get();
  TQuadsCapa* fina = media->hija.get();
  ASSERT_TRUE(fina);
  auto borde = [&]() {
    std::vector<float> b;
    for (int k = 0; k < fina->num_x; ++k) b.push_back(fina->Vertice(k, 0).altitud);
    return b;
  };
  const std::vector<float> antes = borde();
  // The ground rises 100 m (an edited grid), and the middle layer moves one
  // of its parent's cells east on the worker's path (called directly here).
  Tdem& dem = *relieve->dem;
  for (int f = 0; f < dem.Num_Filas; ++f)
    for (int c = 0; c < dem.Num_Columnas; ++c) dem.Asigna_Altura(c, f, dem.Altura_Celda(c, f, 0) + 100);
  TMonitorProc monitor;
  TQuadsCapa::Orden_Regeneracion_Thread(*media, vector2D(430000 + 270, 4600000), visor, vista, monitor, nullptr,
                                        false);
  ASSERT_NE(media->CapaRegen.load(), nullptr);
  EXPECT_EQ(borde(), antes);  // the hija, drawn meanwhile, is untouched
  Camara_Vertical(En_Metros(0, 0), 3000);
  capas.Pinta(vista);
  ASSERT_EQ(media->CapaRegen.load(), nullptr);
  // Now it lies on the moved parent's surface.
  int distintos = 0;
  for (int k = 0; k < fina->num_x; ++k) {
    vector3D n;
    const double a = media->Interpola_Altura(fina->Rejilla_a_XY(k, 0), n, -1, 0);
    ASSERT_NE(a, -1);
    EXPECT_NEAR(fina->Vertice(k, 0).altitud, a, 1e-3);
    distintos += std::fabs(fina->Vertice(k, 0).altitud - antes[size_t(k)] - 100) < 2;
  }
  EXPECT_EQ(distintos, fina->num_x);
}

TEST_F(Modelo, AnIncompleteTextureIsOrderedAgainAtMostEveryFiveSeconds) {
  Relieve_Plano(400, 30);
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TQuadsCapaTotal capas(&utm);
  TParamsCapas3D p;
  p.resdemx = p.resdemy = 30;
  p.num_layers = 1;
  p.num_polygons = 61;
  DString error;
  ASSERT_TRUE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) << error.Texto();
  int texturas = 0;
  capas.Evento_Repinta = [&](int codigo) { texturas += codigo == 4; };
  Camara_Vertical(En_Metros(0, 600), 1000);
  EXPECT_TRUE(capas.hora_reintento.Es_Nulo());
  EXPECT_FALSE(capas.Comprueba_Regeneracion(visor, vista, true, nullptr, true));
  // A drawing left incomplete 2 s ago asks again in 3 s: not yet when the
  // caller waits, at once when it does not.
  capas.hora_reintento.Pon_Ahora();
  capas.hora_reintento.Suma(TDifTemps(3));
  EXPECT_FALSE(capas.Comprueba_Regeneracion(visor, vista, true, nullptr, true));
  EXPECT_FALSE(capas.thread->Ocupado());
  EXPECT_TRUE(capas.Comprueba_Regeneracion(visor, vista, true, nullptr, false));
  for (int i = 0; i < 500 && (capas.thread->Ocupado() || texturas == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(texturas, 1);
  // The map drew whole this time; the picture waits for the main thread.
  EXPECT_TRUE(capas.hora_reintento.Es_Nulo());
  ASSERT_TRUE(capas.textura && capas.textura->Imagen);
  ASSERT_TRUE(capas.Crea_Texturas_GL_Capas(vista, error)) << error.Texto();
  EXPECT_FALSE(capas.textura->Imagen);
  EXPECT_TRUE(capas.textura->Textura.Es_Valida());
  EXPECT_FALSE(capas.Comprueba_Regeneracion(visor, vista, true, nullptr, false));
}

TEST_F(Modelo, StatusTextWhileRebuildingAndTheOutlineOnTheMap) {
  Relieve_Plano(1000, 30);
  Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
  TQuadsCapaTotal capas(&utm);
  TParamsCapas3D p;
  p.resdemx = p.resdemy = 30;
  p.num_layers = 2;
  p.num_polygons = 31;
  DString error;
  ASSERT_TRUE(capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) << error.Texto();
  DString texto("sin cambios");
  double porcentaje = -1;
  capas.Texto_Estado(texto, porcentaje);
  EXPECT_STREQ(texto.Texto(), "sin cambios");
  EXPECT_EQ(porcentaje, 0);
  // The outline: the layers' squares in blue, their inner halves in cyan.
  dc.Limpia();
  capas.Pinta_2D(dc);
  EXPECT_GT(dc.Cuenta(TColorIG::Azul()), 100);
  EXPECT_GT(dc.Cuenta(TColorIG::Cian()), 100);
  // A long rebuild: the text names it with the layer's cells.
  capas.num_puntos = 801;
  capas.Thread().Empieza(&capas, vector2D(430000, 4600000), &visor, &vista);
  while (!capas.thread->trabajando.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  capas.Texto_Estado(texto, porcentaje);
  EXPECT_EQ(texto.Busca_Texto("Regenerating 3D terrain..90 "), 0) << texto.Texto();
  EXPECT_NE(texto.Busca_Texto("%"), -1);
  EXPECT_GE(porcentaje, 0);
  capas.Acaba_Thread();
}

}  // namespace
