// What the 3D frame computes without a window: the drag mode of buttons and
// keys, drags, the wheel and the camera step over UTM 31, the pitch limits,
// the fog for the camera height, the smoothed frame time, the exaggeration
// bar, the frame-rate field and the memory rule of the first build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Camara_frame_3d.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Proy_utm.h"
#include "Proyeccion.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A fresh configuration in a temporary folder for each test.
class ConConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    anterior = config;
    cfg = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg.get();
  }
  void TearDown() override { config = anterior; }
  test::Temp_Dir dir;
  TConfig* anterior = nullptr;
  std::unique_ptr<TConfig> cfg;
};

// A camera over UTM 31 looking at a point 100 m above flat ground at 0 m.
class Camara3D : public ConConfig {
 protected:
  void SetUp() override {
    ConConfig::SetUp();
    utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    utm.Asigna_Zona(TZonaUTM(31, 'T'));
    dc.Proyeccion_Vista = &utm;
    dc.Proyeccion_Modelo = &utm;
    dc.Ancho_Ventana = 500;
    dc.Alto_Ventana = 400;
    dc.Objetivo = TPuntoCoord(2.1, 41.5, 100);
    camara.Altura_Terreno = [](const TPuntoCoord&, double) { return 0.0; };
  }
  TProyeccion utm;
  IDC_3D_Coords dc;
  TCamara_Frame_3D camara{dc};
};

TEST(ModoRaton3D, ButtonsAndKeysChooseTheDragMode) {
  struct Caso {
    unsigned estado;
    TSituacionRaton s;
    int modo;
  };
  TSituacionRaton orto, persp, sigue, ruta, baliza;
  persp.Perspectiva = sigue.Perspectiva = ruta.Perspectiva = baliza.Perspectiva = true;
  sigue.Sigue_Objeto = true;
  ruta.Edicion_Ruta = true;
  baliza.Moviendo_Baliza = true;
  TSituacionRaton sim = persp;
  sim.Simulador_Seguido = true;
  const Caso casos[] = {
      {Estado_Derecho, orto, 1},          {Estado_Izquierdo, orto, 2},
      {Estado_Izquierdo | Estado_Derecho, orto, 1}, {0, orto, 0},
      {Estado_Izquierdo, persp, 4},       {Estado_Derecho, persp, 1},
      {Estado_Medio, persp, 5},           {Estado_Izquierdo | Estado_Ctrl, persp, 5},
      {Estado_Izquierdo | Estado_Alt, persp, 6}, {Estado_Izquierdo, sigue, 1},
      {Estado_Izquierdo | Estado_Ctrl, ruta, 8}, {Estado_Izquierdo, ruta, 4},
      {Estado_Izquierdo, baliza, 9},      {Estado_Medio, sim, 5},
      {Estado_Shift, sim, 7},             {Estado_Ctrl, sim, 1},
      {Estado_Izquierdo, sim, 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << "estado " << c.estado << " perspectiva " << c.s.Perspectiva);
    EXPECT_EQ(Modo_Raton_3D(c.estado, c.s), c.modo);
  }
}

TEST(MediaTiempos3D, CloseFramesGiveTheirSpacingAndSlowOnesTheLastDuration) {
  TMediaTiempos m;
  EXPECT_EQ(m.Media(), 0);
  for (uint32_t i = 0; i < 10; ++i) m.Anade_Muestra(1000 + 20 * i - 5, 1000 + 20 * i);
  // Ten ends 20 ms apart: (9 x 20) / 10.
  EXPECT_EQ(m.Media(), 18);
  // The ring goes round: the newest overwrites the oldest.
  m.Anade_Muestra(1195, 1200);
  EXPECT_EQ(m.Media(), 18);
  TMediaTiempos lentos;
  for (uint32_t i = 0; i < 3; ++i) lentos.Anade_Muestra(1000 * i, 1000 * i + 20);
  // A mean of 1000 ms is more than 20 + 100: the ring starts again.
  EXPECT_EQ(lentos.Media(), 20);
  EXPECT_EQ(lentos.Num(), 0);
}

TEST(Niebla3D, FogEndsFollowTheCameraHeight) {
  struct Caso {
    bool usar, perspectiva;
    double inclinacion, densidad, altura;
    bool hay;
    double fin, inicio;
  };
  const Caso casos[] = {
      {true, true, -0.2, 0.5, 1000, true, 51.925925925925924, 10.385185185185185},
      {true, true, -0.2, 0.5, 100, true, 50.0, 10.0},
      {true, true, -0.2, 0.5, 13000, false, 0, 0},
      {true, true, -0.6, 0.5, 1000, false, 0, 0},
      {true, true, -0.2, 0.005, 1000, false, 0, 0},
      {false, true, -0.2, 0.5, 1000, false, 0, 0},
      {true, false, -0.2, 0.5, 1000, false, 0, 0},
      // Densities above 1 count as 1.
      {true, true, -0.2, 3.0, 1000, true, 50.0, 10.0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << "altura " << c.altura << " densidad " << c.densidad);
    TParamNiebla n;
    EXPECT_EQ(Calcula_Niebla(c.usar, c.perspectiva, c.inclinacion, c.densidad, c.altura, n), c.hay);
    if (c.hay) {
      EXPECT_NEAR(n.Fin, c.fin, 1e-6);
      EXPECT_NEAR(n.Inicio, c.inicio, 1e-6);
    }
  }
}

TEST(Exageracion3D, TheBarCountsDownFromItsMaximum) {
  struct Caso {
    double proporcion;
    int posicion;
    const char* texto;
  };
  const Caso casos[] = {{1.0, 10, "1x"}, {1.5, 9, "1.5x"}, {2.0, 8, "2x"}, {3.0, 7, "3x"}, {10.0, 0, "10x"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.proporcion);
    EXPECT_EQ(Posicion_Exageracion(c.proporcion, 10), c.posicion);
    EXPECT_DOUBLE_EQ(Valor_Exageracion(c.posicion, 10), c.proporcion);
    DString t;
    Texto_Exageracion(c.proporcion, t);
    EXPECT_STREQ(t.Texto(), c.texto);
  }
  DString t;
  Texto_Exageracion(2.7, t);
  EXPECT_STREQ(t.Texto(), "2x");
}

TEST(Fotogramas3D, FieldTextWithTheObjectsTimeAboveTenMs) {
  struct Caso {
    int intervalo, objetos;
    const char* texto;
  };
  const Caso casos[] = {{40, 12, "25 3di:12ms"}, {40, 10, "25"}, {30, 0, "33"}, {0, 50, "0 3di:50ms"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.intervalo);
    DString t;
    Texto_Fotogramas(c.intervalo, c.objetos, t);
    EXPECT_STREQ(t.Texto(), c.texto);
  }
  EXPECT_DOUBLE_EQ(Fotogramas_Segundo(40), 25.0);
}

TEST_F(ConConfig, SmallMachinesGetASimplerTerrainOnTheFirstBuild) {
  struct Caso {
    uint64_t total_mb, libre_mb;
    int sistema;
    bool regenera;
  };
  const Caso casos[] = {{256, 96, 1, false}, {96, 40, 0, false}, {4096, 8, 1, true}, {4096, 2048, 2, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.total_mb);
    config->Use_2004__3D_System.Set_Valor(2);
    config->Regenerate_all3D__Automaticly.Set_Valor(true);
    Pon_Lector_Memoria_3D([&c](uint64_t& t, uint64_t& l) {
      t = c.total_mb << 20;
      l = c.libre_mb << 20;
      return true;
    });
    Reinicia_Regla_Memoria_3D();
    Aplica_Regla_Memoria_3D();
    EXPECT_EQ(config->Use_2004__3D_System.Valor(), c.sistema);
    EXPECT_EQ(config->Regenerate_all3D__Automaticly.Valor(), c.regenera);
    EXPECT_EQ(Memoria_Total_3D_MB(), int(c.total_mb));
    // Measured once: a second build changes nothing.
    config->Use_2004__3D_System.Set_Valor(2);
    Aplica_Regla_Memoria_3D();
    EXPECT_EQ(config->Use_2004__3D_System.Valor(), 2);
  }
  Pon_Lector_Memoria_3D(nullptr);
  Reinicia_Regla_Memoria_3D();
}

TEST_F(Camara3D, OrthographicDragPansAndTheWheelScales) {
  camara.Arrastra(2, 10, 0);
  EXPECT_NEAR(dc.Desplazamiento.x, 0.04, 1e-12);
  camara.Arrastra(2, 0, 20);
  EXPECT_NEAR(dc.Desplazamiento.y, -0.1, 1e-12);
  struct Caso {
    int delta;
    bool shift;
    double factor;
  };
  const Caso casos[] = {{120, false, 1 / 0.88}, {-120, false, 0.88}, {120, true, 1 / 0.64},
                        {240, true, 1 / 0.61},  {-240, true, 0.61},  {-2000, true, 0.61}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << c.delta << " shift " << c.shift);
    double a = 0;
    EXPECT_NEAR(TCamara_Frame_3D::Factor_Rueda(c.delta, c.shift, a), c.factor, 1e-12);
    EXPECT_GT(TCamara_Frame_3D::Factor_Rueda(c.delta, c.shift, a), 0);
  }
  // A small viewport cannot be panned.
  dc.Ancho_Ventana = 5;
  camara.Arrastra(2, 10, 0);
  EXPECT_NEAR(dc.Desplazamiento.x, 0.04, 1e-12);
}

TEST_F(Camara3D, WheelStepsAFixedDistanceAndFreeCamera) {
  dc.Modo_Perspectiva();
  dc.Fija_Distancia(1000);
  double a = 0;
  TCamara_Frame_3D::Factor_Rueda(120, false, a);
  ASSERT_TRUE(camara.Paso_Camara(a, true));
  EXPECT_NEAR(dc.Distancia, 1000 / 1.02, 1e-9);
  // Never below the minimum through the wheel: the fixed distance goes.
  EXPECT_EQ(camara.Distancia_Minima(), 50.0);
  dc.Distancia = 50.5;
  camara.Paso_Camara(-120, true);
  EXPECT_FALSE(dc.Distancia_Fija);

  // A followed object without a fixed distance: forward does nothing, back
  // fixes it at 1.2 x 1.02 the minimum.
  int refrescos = 0;
  camara.Refresca_Botones = [&refrescos] { ++refrescos; };
  const int objeto = 0;
  camara.Seguido = &objeto;
  EXPECT_FALSE(camara.Paso_Camara(-120, true));
  EXPECT_FALSE(dc.Distancia_Fija);
  EXPECT_TRUE(camara.Paso_Camara(120, true));
  EXPECT_TRUE(dc.Distancia_Fija);
  EXPECT_NEAR(dc.Distancia, 1.224 * 50.0, 1e-9);
  EXPECT_EQ(refrescos, 1);

  // A free camera 100 m above the ground goes 24 m along its view per notch.
  camara.Seguido = nullptr;
  dc.Quita_Distancia(false);
  dc.Inclinacion = 0;
  dc.Rumbo = 0.5;
  const TPuntoCoord antes = dc.Objetivo;
  camara.Paso_Camara(-120, true);
  EXPECT_NEAR(antes.Distancia(dc.Objetivo, 0), 24.0, 0.01);
  EXPECT_NEAR(dc.Objetivo.Altitud, 100.0, 1e-3);
  // Backwards it comes back, and a pitched camera climbs a third of the step.
  camara.Paso_Camara(120, true);
  EXPECT_NEAR(antes.Distancia(dc.Objetivo, 0), 0.0, 0.05);
  dc.Inclinacion = -0.5;
  camara.Paso_Camara(-120, true);
  EXPECT_NEAR(dc.Objetivo.Altitud, 100 + 24 * std::sin(0.5) / 3, 0.01);
}

TEST_F(Camara3D, PitchStaysWithinItsLimits) {
  struct Caso {
    bool perspectiva;
    double inclinacion, limitada;
  };
  const Caso casos[] = {{false, 0.3, 0.0},    {false, -2.0, -kPi / 2}, {true, 2.0, kPi / 2},
                        {true, -2.0, -kPi / 2}, {true, 0.7, 0.7},        {false, -0.4, -0.4}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << c.perspectiva << " " << c.inclinacion);
    dc.Perspectiva = c.perspectiva;
    dc.Inclinacion = c.inclinacion;
    camara.Limita_Angulos();
    EXPECT_DOUBLE_EQ(dc.Inclinacion, c.limitada);
  }
  // Turning: in perspective with a fixed distance both turns are mirrored.
  dc.Perspectiva = false;
  dc.Inclinacion = -0.5;
  dc.Rumbo = 0;
  camara.Arrastra(1, 10, 10);
  EXPECT_NEAR(dc.Inclinacion, -0.6, 1e-12);
  EXPECT_NEAR(dc.Rumbo, 0.1, 1e-12);
  dc.Perspectiva = true;
  dc.Fija_Distancia(5000);
  dc.Objetivo.Altitud = 3000;
  dc.Inclinacion = -0.5;
  dc.Rumbo = 0;
  camara.Gira_Camara(-0.1, 0.1);
  EXPECT_NEAR(dc.Inclinacion, -0.4, 1e-12);
  EXPECT_NEAR(dc.Rumbo, 0.1, 1e-12);
  // A camera that would go under the ground is pitched up to stay 10 m +
  // a tenth of its distance above it.
  dc.Objetivo.Altitud = 100;
  camara.Limita_Angulos();
  EXPECT_NEAR(dc.Inclinacion, std::asin((10 + 500 - 100) / 5000.0), 1e-9);
  EXPECT_EQ(camara.Direccion_Inclinacion, 1);
}

TEST_F(Camara3D, DragScaleAndGroundDragsMoveTheTarget) {
  dc.Camara.Altitud = 1000;
  camara.Calcula_Escala_Arrastre();
  EXPECT_NEAR(camara.Escala_Arrastre, 0.1 * kPi * 4100 / 500, 1e-9);
  // Heading 0: a drag to the right moves the target east, down moves it south.
  dc.Rumbo = 0;
  const TPuntoCoord antes = dc.Objetivo;
  camara.Desplaza_Camara(10, 0);
  vector2D v;
  ASSERT_TRUE(antes.Vector_Metros(dc.Objetivo, v));
  EXPECT_NEAR(v.x, 10 * camara.Escala_Arrastre, 0.01);
  EXPECT_NEAR(v.y, 0, 0.01);
  // Mode 5: a small drag scale becomes 2 m per pixel of height.
  camara.Escala_Arrastre = 1;
  camara.Arrastra(5, 0, 10);
  EXPECT_NEAR(dc.Objetivo.Altitud, 120.0, 1e-3);
  // The target never goes below [3D] Minimum_Altitide_MovingMap over the ground.
  camara.Arrastra(5, 0, -100);
  EXPECT_NEAR(dc.Objetivo.Altitud, config->Minimum_Altitide_MovingMap.Valor(), 1e-3);
}

TEST_F(Camara3D, MinimumDistanceFromTheObjectScale) {
  config->Escala_Objetos3D.Set_Valor(5.0);
  EXPECT_EQ(camara.Distancia_Minima(), 100.0);
  camara.Pantalla_Completa = true;
  EXPECT_EQ(camara.Distancia_Minima(), 200.0);
  config->Escala_Objetos3D.Set_Valor(1.0);
  camara.Pantalla_Completa = false;
  EXPECT_EQ(camara.Distancia_Minima(), 50.0);
}

// The camera a relief opens with: at the half-diagonal of a 6 x 8 km area,
// 30 degrees down, looking across the sun's bearing (180 - angle), the sun on
// its left.
TEST(CamaraRelieve3D, HalfDiagonalAwayThirtyDegreesDownAcrossTheSun) {
  struct Caso {
    double angulo_solar, rumbo;
  };
  for (const Caso& c : {Caso{0, 3 * kPi / 2}, Caso{90, kPi}, Caso{180, kPi / 2}, Caso{270, 0}, Caso{-45, 7 * kPi / 4},
                        Caso{405, 5 * kPi / 4}}) {
    SCOPED_TRACE(c.angulo_solar);
    const TCamara_Relieve r = Camara_Relieve(6000, 8000, c.angulo_solar);
    EXPECT_DOUBLE_EQ(r.Distancia, 5000.0);
    EXPECT_DOUBLE_EQ(r.Inclinacion, kPi / 6);
    EXPECT_NEAR(r.Rumbo, c.rumbo, 1e-12);
  }
  EXPECT_DOUBLE_EQ(Camara_Relieve(30000, 0, 0).Distancia, 15000.0);
}

// Seen from the half-diagonal of a whole one-degree tile (about 70 km) its
// mountains stand a few pixels high: the camera comes no farther than six
// times the relief's height span, nor nearer than 3 km, nor farther than the
// half-diagonal.
TEST(CamaraRelieve3D, NoFartherThanSixTimesTheReliefsHeightSpan) {
  struct Caso {
    double ancho, alto, desnivel, distancia;
  };
  for (const Caso& c : {Caso{83000, 111000, 1800, 10800}, Caso{83000, 111000, 200, 3000},
                        Caso{83000, 111000, 0, 3000}, Caso{83000, 111000, -1, 69300.07215},
                        Caso{6000, 8000, 1500, 5000}, Caso{2000, 2000, 100, 1414.21356},
                        Caso{83000, 111000, 20000, 69300.07215}}) {
    SCOPED_TRACE(c.desnivel);
    const TCamara_Relieve r = Camara_Relieve(c.ancho, c.alto, 90, c.desnivel);
    EXPECT_NEAR(r.Distancia, c.distancia, 1e-4);
    EXPECT_DOUBLE_EQ(r.Inclinacion, kPi / 6);
    EXPECT_NEAR(r.Rumbo, kPi, 1e-12);
  }
}

// Placed over UTM 31 on ground 500 m high: the camera stands where the
// orthographic view of the centre would be seen from, turned round to look at
// it, and the sun the drawing lights the ground with comes square from the
// left of the view.
TEST_F(Camara3D, ReliefViewLooksAtTheCentreWithTheSunOnItsLeft) {
  camara.Altura_Relieve = [](const TPuntoCoord&, double) { return 500.0; };
  const TPuntoCoord centro(2.1, 41.5, 0);
  vector3D c(0, 0, 0), p(0, 0, 0);
  ASSERT_TRUE(utm.Grados_a_Proyeccion(centro, c, -1));
  double sx = 1, sy = 1;
  utm.Factores_Escala(centro, sx, sy);
  for (const double angulo : {0.0, 90.0, 200.0}) {
    SCOPED_TRACE(angulo);
    config->Angulo_Horiz_Solar_3D.Set_Valor(angulo);
    dc.Modo_Perspectiva();
    dc.Inclinacion = 0.3;
    dc.Rumbo = 1;
    camara.Seguido = &camara;
    camara.Vista_Relieve(centro, 6000, 8000, angulo);
    const double mira = Camara_Relieve(6000, 8000, angulo).Rumbo;
    EXPECT_TRUE(dc.Perspectiva);
    EXPECT_EQ(dc.Escala, 1.0);
    EXPECT_EQ(dc.Distancia, 0.0);
    EXPECT_EQ(camara.Seguido, nullptr);
    EXPECT_DOUBLE_EQ(dc.Inclinacion, kPi / 6);
    EXPECT_NEAR(dc.Rumbo, std::fmod(mira + kPi, 2 * kPi), 1e-12);
    // Flat ground, so the nearest distance, 3000 m along the view: 2598.076 m
    // back over the ground, 1500 m above the ground of the centre.
    ASSERT_TRUE(utm.Grados_a_Proyeccion(dc.Objetivo, p, -1));
    EXPECT_NEAR((p.x - c.x) * sx, -2598.076 * std::sin(mira), 1e-3);
    EXPECT_NEAR((p.y - c.y) * sy, -2598.076 * std::cos(mira), 1e-3);
    EXPECT_NEAR(dc.Objetivo.Altitud, 2000.0, 1e-3);
    ASSERT_TRUE(dc.Actualiza());
    EXPECT_NEAR(dc.Luz.Direccion.x * std::sin(mira) + dc.Luz.Direccion.y * std::cos(mira), 0.0, 1e-9);
    EXPECT_NEAR(dc.Luz.Direccion.x * std::sin(mira - kPi / 2) + dc.Luz.Direccion.y * std::cos(mira - kPi / 2),
                std::cos(kPi / 4), 1e-9);
  }
}

// A tile of 83 x 111 km whose ground climbs from 300 m west of longitude 2.0
// to 1800 m east of 2.2: its span is 1500 m, so the camera stands 9000 m
// along the view, 30 degrees down: 7794.229 m back over the ground, 4500 m
// above the ground of the centre (1050 m).
TEST_F(Camara3D, ReliefViewOfAWholeTileStandsBySixTimesItsHeightSpan) {
  camara.Altura_Relieve = [](const TPuntoCoord& q, double) {
    return 300.0 + 1500.0 * std::clamp((q.Longitud - 2.0) / 0.2, 0.0, 1.0);
  };
  const TPuntoCoord centro(2.1, 41.5, 0);
  EXPECT_NEAR(camara.Desnivel_Relieve(centro, 83000, 111000), 1500.0, 1e-9);
  vector3D c(0, 0, 0), p(0, 0, 0);
  ASSERT_TRUE(utm.Grados_a_Proyeccion(centro, c, -1));
  double sx = 1, sy = 1;
  utm.Factores_Escala(centro, sx, sy);
  camara.Vista_Relieve(centro, 83000, 111000, 90);
  // The sun from the west (90): the view looks south.
  ASSERT_TRUE(utm.Grados_a_Proyeccion(dc.Objetivo, p, -1));
  EXPECT_NEAR((p.x - c.x) * sx, 0.0, 1e-3);
  EXPECT_NEAR((p.y - c.y) * sy, 7794.229, 1e-3);
  EXPECT_NEAR(dc.Objetivo.Altitud, 1050.0 + 4500.0, 1e-2);
  EXPECT_DOUBLE_EQ(dc.Inclinacion, kPi / 6);
  // No reliefs answer: no span, and the camera keeps the half-diagonal.
  camara.Altura_Relieve = [](const TPuntoCoord&, double d) { return d; };
  EXPECT_EQ(camara.Desnivel_Relieve(centro, 83000, 111000), -1.0);
}

}  // namespace
