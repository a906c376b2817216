// The terrain model over real grids: the layer chain sampled from a tile of
// 3601 x 3601 cells of 30 m and drawn with the map's colour, the classic
// model's quads, colours and base plate, and the regeneration thread: its
// stop while idle and during a rebuild, and an order that replaces a pending
// one.
#include <chrono>
#include <cmath>
#include <thread>

#include "Charts.h"
#include "Color_ig.h"
#include "Dem.h"
#include "Dib_formato.h"
#include "Modelo_3d_comun.h"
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
  // The layer chain at 30 m over the reliefs: `num` layers of `poligonos`
  // points a side (exponente 0: the default one).
  ::testing::AssertionResult Crea_Capas(TQuadsCapaTotal& capas, int num, int poligonos, int exponente = 0) {
    TParamsCapas3D p;
    p.resdemx = p.resdemy = 30;
    p.num_layers = num;
    p.num_polygons = poligonos;
    if (exponente) p.exponent = exponente;
    DString error;
    if (capas.Crea_Capas(En_Metros(0, 0), visor, vista, p, nullptr, true, error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error.Texto();
  }
  // The scene of the worker's tests: a flat relief of n x n cells of 30 m
  // under a red map of 400 pixels at 100 m a pixel, and the layer chain over it.
  ::testing::AssertionResult Capas_Sobre_Relieve(TQuadsCapaTotal& capas, int n, int num, int poligonos) {
    Relieve_Plano(n, 30);
    Anyade_Mapa(TColorIG::Rojo(), 400, 100.0);
    return Crea_Capas(capas, num, poligonos);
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
  TQuadsCapaTotal capas(&utm);
  ASSERT_TRUE(Capas_Sobre_Relieve(capas, 1000, 1, 31));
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
  TQuadsCapaTotal capas(&utm);
  ASSERT_TRUE(Capas_Sobre_Relieve(capas, 1000, 2, 31));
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
  ASSERT_TRUE(Crea_Capas(capas, 3, 31, 3));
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
  TQuadsCapaTotal capas(&utm);
  ASSERT_TRUE(Capas_Sobre_Relieve(capas, 400, 1, 61));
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
  DString error;
  ASSERT_TRUE(capas.Crea_Texturas_GL_Capas(vista, error)) << error.Texto();
  EXPECT_FALSE(capas.textura->Imagen);
  EXPECT_TRUE(capas.textura->Textura.Es_Valida());
  EXPECT_FALSE(capas.Comprueba_Regeneracion(visor, vista, true, nullptr, false));
}

TEST_F(Modelo, StatusTextWhileRebuildingAndTheOutlineOnTheMap) {
  TQuadsCapaTotal capas(&utm);
  ASSERT_TRUE(Capas_Sobre_Relieve(capas, 1000, 2, 31));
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

// ---------------------------------------------------------------------------
// The ground under a pixel follows the true ray of the camera: looking down
// on a slope, under sea level, and from under the landscape looking up at
// its underside (where the ray comes out of the ground).
class Suelo_Pixel : public Modelo {
 protected:
  static constexpr double kPendiente = 0.2;  // metres up per metre east
  double base = 1000;
  double Rampa(double x) const { return base + (x - 430000) * kPendiente; }
  void Crea_Rampa() {
    auto* r = new TRelieve(&visor.Relieves);
    r->dem = new Tdem(r, r);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    ASSERT_TRUE(r->dem->Crea_Vacia(p, 430000 - 3000, 4600000 - 3000, 430000 + 3000, 4600000 + 3000, 30, 30));
    for (int f = 0; f < r->dem->Num_Filas; ++f)
      for (int c = 0; c < r->dem->Num_Columnas; ++c)
        r->dem->Asigna_Altura(c, f, std::lround(Rampa(r->dem->Celda_a_XY(c, f).x)));
    r->dem->Calcula_Max_Min();
    visor.Relieves.Anyade_Relieve(r, -1);
  }
  // Where the ray from a through b meets the ramp's plane.
  vector3D Corte_Rampa(const vector3D& a, const vector3D& b) const {
    const vector3D d = b - a;
    const double t = (Rampa(a.x) - a.z) / (d.z - kPendiente * d.x);
    return a + d * t;
  }
};

TEST_F(Suelo_Pixel, TheGroundUnderTheCentreIsWhereTheTrueRayMeetsTheSlope) {
  struct Caso {
    const char* nombre;
    double base;         // ramp altitude at the target
    double inclinacion;  // degrees; positive looks down
    double distancia;    // metres from the target
    bool desde_abajo;    // the camera is under the ground
  };
  const Caso casos[] = {
      {"looking down on the slope", 1000, 60, 3000, false},
      {"looking down across the slope", 1000, 35, 2000, false},
      {"under sea level", -1000, 60, 500, false},
      {"from under the ground, looking up", 1000, -60, 3000, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    visor.Relieves.Vacia();
    base = k.base;
    Crea_Rampa();
    TQuadsCapaTotal capas(&utm);
    ASSERT_TRUE(Crea_Capas(capas, 1, 31));
    vista.Vista_Inicial();
    vista.Modo_Perspectiva();
    vista.Objetivo = En_Metros(200, -100);
    vista.Objetivo.Altitud = float(Rampa(430200));
    vista.Distancia = k.distancia;
    vista.Inclinacion = k.inclinacion * 3.141592653589793 / 180;
    vista.Rumbo = 1.1;  // the ray crosses the slope at a slant
    ASSERT_TRUE(vista.Actualiza());
    EXPECT_EQ(vista.Altitud_Camara() < Rampa(430200) - 100, k.desde_abajo);
    vector3D cerca, lejos;
    ASSERT_TRUE(vista.Desproyecta(vector3D(32, 32, 0), cerca, true));
    ASSERT_TRUE(vista.Desproyecta(vector3D(32, 32, 1), lejos, true));
    EXPECT_EQ(lejos.z > cerca.z, k.desde_abajo);
    TPuntoCoord c;
    ASSERT_TRUE(capas.Punto_Terreno_Pantalla(vista, visor, vector2D(32, 32), c, true));
    vector3D q;
    ASSERT_TRUE(utm.Grados_a_Proyeccion(c, q, -1));
    // On the true ray, on the slope, within one cell of the grid; the
    // target itself is on both.
    const vector3D exacto = Corte_Rampa(cerca, lejos);
    EXPECT_LT(std::hypot(q.x - exacto.x, q.y - exacto.y), 30) << q.x - 430000 << " " << q.y - 4600000;
    EXPECT_NEAR(q.x, 430200, 30);
    EXPECT_NEAR(q.y, 4600000 - 100, 30);
    // The grid holds whole metres.
    EXPECT_NEAR(q.z, Rampa(q.x), 1);
    // Looking down, the same point as the ray search of the DEM set.
    if (!k.desde_abajo) {
      TPuntoCoord r;
      ASSERT_TRUE(modelo3d::Interseccion_Rayo(visor.Relieves, cerca, lejos, utm, r));
      EXPECT_LT(c.Distancia(r, 3), 30);
    }
  }
}

TEST_F(Suelo_Pixel, ARayToTheSkyOrIntoTheEarthHasNoGround) {
  Crea_Rampa();
  TQuadsCapaTotal capas(&utm);
  ASSERT_TRUE(Crea_Capas(capas, 1, 31));
  vista.Vista_Inicial();
  vista.Modo_Perspectiva();
  vista.Distancia = 0;
  vista.Rumbo = 0;
  // Above the ground looking up; under it looking down.
  for (const double altura : {300.0, -300.0}) {
    SCOPED_TRACE(altura);
    vista.Objetivo = En_Metros(0, 0);
    vista.Objetivo.Altitud = float(Rampa(430000) + altura);
    vista.Inclinacion = (altura > 0 ? -30 : 30) * 3.141592653589793 / 180;
    ASSERT_TRUE(vista.Actualiza());
    TPuntoCoord c;
    EXPECT_FALSE(capas.Punto_Terreno_Pantalla(vista, visor, vector2D(32, 32), c, true));
  }
}

// Closing a map while the worker draws the layers' textures from it: the
// close cancels the order and waits for it, so nothing is drawn from a map
// already gone (AddressSanitizer watches the drawing).
TEST_F(Modelo, ClosingAMapWhileTheLayersRebuildWaitsForTheWorker) {
  Relieve_Plano(400, 30);
  Anyade_Mapa(TColorIG::Rojo(), 1500, 8.0);
  TQuadsCapaTotal capas(&utm);
  ASSERT_TRUE(Crea_Capas(capas, 2, 31));
  TThreadModelo3D& hilo = capas.Thread();
  // The maps are new: closing one asks to save it, answered with no.
  visor.Charts.Pregunta_Guardar = [](TElementoGPS*) { return true; };
  int durante = 0;
  for (int vuelta = 0; vuelta < 12; ++vuelta) {
    SCOPED_TRACE(vuelta);
    ASSERT_EQ(visor.Charts.Num_Mapas(), 1);
    TMapa* mapa = &visor.Charts.Mapa(0);
    if (vuelta % 2)
      hilo.Empieza(capas.hija.get(), vector2D(430000 + 30 * vuelta, 4600000), &visor, &vista);
    else
      hilo.Empieza_Texts(&capas, &visor, &vista);
    // Now and then the worker is already drawing when the close comes.
    if (vuelta % 3 == 0)
      for (int i = 0; i < 200 && !hilo.trabajando.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    durante += hilo.Ocupado();
    visor.Cierra_Mapa(mapa);
    EXPECT_FALSE(hilo.Ocupado());
    // Gone (the viewer keeps an empty map in its place).
    EXPECT_TRUE(visor.Charts.Num_Mapas() == 0 || visor.Charts.Mapa(0).Esta_Vacio());
    EXPECT_EQ(visor.Renders_Documento.Activos(), 0);
    Anyade_Mapa(TColorIG::Verde(), 1500, 8.0);
  }
  EXPECT_GT(durante, 6);
  // The worker still takes orders after the closes.
  hilo.Empieza_Texts(&capas, &visor, &vista);
  for (int i = 0; i < 6000 && hilo.Ocupado(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(hilo.Ocupado());
  ASSERT_TRUE(capas.textura && capas.textura->Imagen);
}

// The map texture of an area wider than its maps: the world background
// map lies under them (the bare surface colour only where it is missing),
// and the layer build's timing text counts the raster-cache cells read.
TEST_F(Modelo, TheChartTextureHasTheWorldUnderTheMaps) {
  Anyade_Mapa(TColorIG::Rojo(), 400, 10.0);
  TModeloVisor3D modelo(&utm);
  modelo.Asigna_Visor(&visor);
  const TRectangulo2D area{430000 - 4000, 430000 + 4000, 4600000 + 4000, 4600000 - 4000};
  auto esquina_y_centro = [&](TColorIG& esquina, TColorIG& centro) {
    TTexturaCoords textura;
    DString error, tiempos;
    ASSERT_TRUE(modelo.Crea_Textura_Chart(vista, textura, area, false, visor, nullptr, error, &tiempos))
        << error.Texto();
    ASSERT_TRUE(textura.Imagen);
    const int lado = textura.Imagen->Ancho();
    esquina = textura.Imagen->Get_Pixel(2, 2);
    centro = textura.Imagen->Get_Pixel(lado / 2, lado / 2);
    EXPECT_NE(std::string(tiempos.Texto()).find("ta="), std::string::npos);
  };
  TColorIG esquina, centro;
  esquina_y_centro(esquina, centro);
  EXPECT_EQ(esquina, modelo3d::Color_Superficie());
  EXPECT_EQ(centro, TColorIG::Rojo());
  // A blue world.
  auto mundo = std::make_unique<TMapa>(nullptr);
  auto* dib = new TDibIGformat;
  ASSERT_TRUE(dib->Crea(64, 32, 24));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) dib->Pon_Pixel(x, y, TColorIG::Azul());
  mundo->Imagen = dib;
  mundo->Imagen_Girada = dib;
  TProyeccion geo;
  geo.Asigna_Tipo(1);
  TPuntoCoord a, b;
  a.Longitud = -180;
  a.Latitud = -90;
  b.Longitud = 180;
  b.Latitud = 90;
  ASSERT_TRUE(mundo->Calibra_Rectangulo(TRectCoord(a, b), 64, 32, &geo));
  visor.Charts.Mapa_Globo = std::move(mundo);
  esquina_y_centro(esquina, centro);
  EXPECT_EQ(esquina, TColorIG::Azul());
  EXPECT_EQ(centro, TColorIG::Rojo());
  visor.Charts.Mapa_Globo.reset();

  // The layer build with textures writes its timing lines, "nr=" last.
  Relieve_Plano(200, 30);
  TQuadsCapaTotal capas(&utm);
  ASSERT_TRUE(Crea_Capas(capas, 1, 31));
  DString tiempos;
  TMonitorProc monitor;
  TQuadsCapa::Orden_Regeneracion_Thread(capas, vector2D(430000 + 90, 4600000), visor, vista, monitor, &tiempos, false);
  const std::string t = tiempos.Texto();
  const size_t tg = t.find("tg="), th = t.find("th="), nr = t.find("nr=0\r\n");
  EXPECT_NE(tg, std::string::npos) << t;
  EXPECT_NE(th, std::string::npos) << t;
  ASSERT_NE(nr, std::string::npos) << t;
  EXPECT_LT(th, nr);
}
