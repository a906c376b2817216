/*
 * Builds synthetic tracks of circles whose radius, drift and climb are known and checks what
 * TTermica works out of them. Circulos makes the track, Calcula turns it into one thermal point
 * per whole turn, and Calcula_Quads and Pinta_Recuadro draw from those points, so two tests insert
 * the points by hand instead. The last test goes the other way round: the installed maker has to
 * find the thermal inside a whole flight during Recalculate. The fixture swaps the global config
 * for one of its own, and that must be in place before a test body runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "../gpsdata/Polilineas_util.h"
#include "Campos.h"
#include "Color_variable.h"
#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Idc_senderix.h"
#include "Termica.h"
#include "Test_util.h"
#include "Tramos_track.h"
#include "Valor_campo.h"
#include "Vol_gps.h"
#include "Vol_gps_tramos.h"

namespace {

constexpr double pi_t = std::numbers::pi;

// Times count from a fixed noon, so results do not depend on the clock. Seconds may be fractional:
// one case spaces its points 0.001 s apart.
TTempsUTC Hora_Termica(double s) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
  t.Suma(TDifTemps(s));
  return t;
}

TPuntoCoord Centro_Termica() {
  TPuntoCoord c;
  c.Longitud = 2.3;
  c.Latitud = 45.2;
  c.Altitud = 1000;
  return c;
}

// Circling on a circle of radius r that drifts east at `deriva` m/s and
// climbs at `vz` m/s: n points `dt` seconds apart, 19.5 points per turn,
// left (counter-clockwise) or right.
struct Espiral {
  // The default 105 points make 104 steps, and 104 / 19.5 = 5.33 turns: five whole ones and a rest
  // that must not count as a sixth. Changing `puntos` or `dt` shifts the turn counts, end indices
  // and climbs expected below.
  double radio = 50, deriva = 0, vz = 1, dt = 1;
  int puntos = 105;
  bool izquierda = true;
};

// Each point is placed in two moves: the centre goes east by the drift so far, then the point goes
// out from it by the radius. Speeds are multiplied by i * dt, not by i, so `deriva` and `vz` stay
// in m/s for any spacing.
std::unique_ptr<TVolGPS> Circulos(const Espiral& e) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  // About 18.5 degrees a step. With a half point in 19.5, every other turn ends midway between two
  // points, so turn detection cannot rely on a point falling exactly on the starting angle.
  const double paso = 2 * pi_t / 19.5 * (e.izquierda ? 1 : -1);
  for (int i = 0; i < e.puntos; ++i) {
    TPuntoCoord centro;
    Centro_Termica().Desplaza(centro, pi_t / 2, e.deriva * i * e.dt);
    auto* p = new TPuntVol;
    const double angulo = i * paso;  // mathematical, from east
    // Desplaza takes a bearing, clockwise from north, hence pi/2 minus the mathematical angle.
    // Point 0 lies due east of the centre, and a positive step goes counter-clockwise.
    centro.Desplaza(p->Coord, pi_t / 2 - angulo, e.radio);
    p->Coord.Altitud = float(1000 + e.vz * i * e.dt);
    p->Alt_GPS = p->Coord.Altitud;
    p->Hora = Hora_Termica(i * e.dt);
    t->Anyade_Punto(p, false, false);
  }
  t->Recalculo_Pendiente = true;
  t->Recalculate(false);
  return t;
}

class Termica : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    // The global config is kept here and put back in TearDown, which runs before cfg_ is
    // destroyed, so the global never points at a deleted object.
    anterior_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
  }
  void TearDown() override {
    // Takes away the maker that a test may have installed, so that it does not act on the tracks
    // of later tests.
    Registra_Creador_Termicas(nullptr);
    config = anterior_;
  }
  // Declared before cfg_, so the folder holding gps.ini outlives the configuration made from it.
  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

TEST_F(Termica, FiveLeftTurnsGiveFivePointsWithTheirCentreClimbAndRadius) {
  auto v = Circulos({});
  TTermica t(nullptr);
  // The second argument is the index of the track's first point within a longer flight. It shifts
  // the reported range only: 105 points from 40 end at 40 + 104 = 144.
  t.Calcula(*v, 40);
  EXPECT_EQ(t.Indice_Inicio, 40);
  EXPECT_EQ(t.Indice_Fin, 144);
  ASSERT_EQ(t.Num_Puntos_Termica(), 5);
  EXPECT_EQ(t.Giros, 5);
  EXPECT_EQ(t.Giros_Positivos, 5);
  EXPECT_EQ(t.Giros_Negativos, 0);
  EXPECT_NEAR(t.Fraccion_Giro_Positivo, 1.0, 1e-9);
  EXPECT_NEAR(t.Fraccion_Giro_Negativo, 0.0, 1e-9);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TPuntTermica& p = t.Punto_Termica(i);
    EXPECT_LT(p.Centro.Distancia(Centro_Termica(), 0), 6.0);
    // One turn is one circumference: the radius, not the diameter.
    EXPECT_NEAR(p.Radio, 50, 5);
    EXPECT_NEAR(p.Ascenso, 1.0, 1e-6);
    EXPECT_EQ(p.Ascenso_2, p.Ascenso);
  }
  EXPECT_TRUE(t.Punto_Termica(4).Hora.Mayor(t.Punto_Termica(3).Hora));
  EXPECT_NEAR(t.Radio_Medio, 50, 5);
  EXPECT_NEAR(t.Vario_Maximo, 1.0, 0.01);
  EXPECT_NEAR(t.Velocidad_Vertical_Media, 1.0, 0.02);
  // 104 steps of 1 s at 1 m/s. The whole track counts here, including the third of a turn after
  // the fifth.
  EXPECT_NEAR(t.Desnivel, 104, 0.01);
  TValCampo v204;
  EXPECT_TRUE(t.Retorna_Val_Campo_Global(204, v204, true, false));
  EXPECT_NEAR(v204.Valor(), 50, 5);
  TValCampo v201;
  // A false return still brings a result: field 201 comes as the text "5", while 202 and 204
  // return true and carry a number.
  EXPECT_FALSE(t.Retorna_Val_Campo_Global(201, v201, true, false));
  EXPECT_STREQ(v201.Texto.Texto(), "5");
  TValCampo v202;
  EXPECT_TRUE(t.Retorna_Val_Campo_Global(202, v202, true, false));
  EXPECT_EQ(v202.Valor(), 5);
}

TEST_F(Termica, TurnsRightAreCountedNegative) {
  Espiral e;
  e.izquierda = false;
  auto v = Circulos(e);
  TTermica t(nullptr);
  t.Calcula(*v, 0);
  EXPECT_EQ(t.Giros, 5);
  EXPECT_EQ(t.Giros_Negativos, 5);
  EXPECT_GT(t.Fraccion_Giro_Negativo, 0.95);
}

TEST_F(Termica, DriftSpeedDirectionAndLean) {
  Espiral e;
  e.deriva = 2;
  // With both ends at the same angle, the shift from first to last point is pure drift, 2 m/s x
  // 117 s = 234 m, with no part of the circle in it.
  e.puntos = 118;  // six whole turns: first and last point at the same angle
  auto v = Circulos(e);
  TTermica t(nullptr);
  t.Calcula(*v, 0);
  EXPECT_NEAR(t.Velocidad_Deriva, 2.0, 0.01);
  EXPECT_NEAR(t.Direccion_Deriva, pi_t / 2, 0.01);
  // The lean is measured from the vertical: 234 m sideways over 117 m of climb gives about 1.107
  // rad, or 63 degrees.
  EXPECT_NEAR(t.Inclinacion, std::atan2(2.0 * 117, 117.0), 0.01);
  // The drift between centres (39 m a turn) is taken off the path.
  for (int i = 0; i < t.Num_Puntos_Termica(); ++i)
    EXPECT_NEAR(t.Punto_Termica(i).Radio, 50 - 39 / (2 * pi_t), 5) << i;
}

TEST_F(Termica, ClimbRateOfShortOrSinkingTurnsIsTheFloor) {
  // The floor is 0.01. A sinking turn gets it instead of its -1, and so does a turn of 19.5 x
  // 0.001 s, although its climb over time would be 1 m/s.
  struct Caso {
    const char* nombre;
    double vz, dt;
    double ascenso;
  } casos[] = {
      {"climbing", 2.0, 1.0, 2.0},
      {"sinking", -1.0, 1.0, 0.01},
      {"turns of 0.02 s", 1.0, 0.001, 0.01},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Espiral e;
    e.vz = c.vz;
    e.dt = c.dt;
    auto v = Circulos(e);
    TTermica t(nullptr);
    t.Calcula(*v, 0);
    ASSERT_EQ(t.Num_Puntos_Termica(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(t.Punto_Termica(i).Ascenso, c.ascenso, 1e-6);
  }
}

TEST_F(Termica, OneTurnAloneGetsItsValuesWithoutDrift) {
  Espiral e;
  // 24 steps are 1.23 turns, so one whole turn and no second centre to measure a drift between.
  e.puntos = 25;
  auto v = Circulos(e);
  TTermica t(nullptr);
  t.Calcula(*v, 0);
  ASSERT_EQ(t.Num_Puntos_Termica(), 1);
  EXPECT_NEAR(t.Punto_Termica(0).Radio, 50, 5);
  EXPECT_NEAR(t.Punto_Termica(0).Ascenso, 1.0, 1e-6);
  EXPECT_NEAR(t.Radio_Medio, t.Punto_Termica(0).Radio, 1e-9);
}

TEST_F(Termica, EmptyTrackLeavesItUnanalysed) {
  TVolGPS vacio(nullptr);
  TTermica t(nullptr);
  t.Calcula(vacio, 7);
  EXPECT_EQ(t.Num_Puntos_Termica(), 0);
  // The index 7 passed in is not stored when there are no points: -1 stays as the mark of an
  // unanalysed thermal.
  EXPECT_EQ(t.Indice_Inicio, -1);
}

TEST(Suaviza, OutliersTakeTheMeanOfTheTypicalValues) {
  struct Caso {
    const char* nombre;
    std::vector<double> entrada, salida;
  } casos[] = {
      {"10 10 10 50", {10, 10, 10, 50}, {10, 10, 10, 10}},
      {"two values stay", {10, 50}, {10, 50}},
      {"all equal: none typical", {7, 7, 7}, {7, 7, 7}},
      {"two outliers", {10, 12, 11, 10, 90, 95, 11, 12, 10, 11}, {10, 12, 11, 10, 10.875, 10.875, 11, 12, 10, 11}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<double> v = c.entrada;
    // Works in place, hence the copy. In the last case 90 and 95 both become the mean of the other
    // eight, 87 / 8 = 10.875, which a double holds exactly; the typical values stay untouched.
    Suaviza_Valores_Atipicos(v);
    ASSERT_EQ(v.size(), c.salida.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_DOUBLE_EQ(v[i], c.salida[i]) << i;
  }
}

// Metres east, north and up from the reference.
TTermica::TProyecta3D Local_Termica() {
  // Returns false, leaving `out` alone, when the point cannot be expressed in metres from the
  // reference. The z it gives is the altitude as stored, so the reference itself lies at 1000.
  return [](const TPuntoCoord& c, vector3D& out) {
    vector2D v;
    if (!Centro_Termica().Vector_Metros(c, v)) return false;
    out = vector3D(v.x, v.y, c.Altitud);
    return true;
  };
}

TEST_F(Termica, ColumnOfEightSectorsPerStepWithSmoothedRadialNormals) {
  auto v = Circulos({});
  TTermica t(nullptr);
  t.Calcula(*v, 0);
  // Only the address matters: Calcula_Quads keeps the pointer it is given in Proyeccion_Quads.
  int proyeccion = 0;
  t.Calcula_Quads(Local_Termica(), &proyeccion);
  EXPECT_EQ(t.Proyeccion_Quads, &proyeccion);
  // Every climb rate is 1: the ramp runs from -0.5 to 1.
  EXPECT_DOUBLE_EQ(t.Minimo_Rampa, -0.5);
  EXPECT_DOUBLE_EQ(t.Maximo_Rampa, 1.0);
  // The expected colour comes from a ramp built here with the same sign colours and range, so no
  // colour value is written into the test.
  TColorVariableParams rampa;
  rampa.Pon_Colores_Signo();
  rampa.Set_Rango(-0.5, 1.0);
  const TColorIG color = rampa.Get_Color(1.0);
  // Five thermal points are five rings, and a step joins two neighbouring rings: four steps, with
  // k naming the lower ring.
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 8; ++l) {
      SCOPED_TRACE(k * 8 + l);
      const TQuadTermica* q = t.Quad(k, l);
      ASSERT_NE(q, nullptr);
      const TPuntTermica& a = t.Punto_Termica(k);
      vector3D ca;
      Local_Termica()(a.Centro, ca);
      // Corner 0: a's centre moved by its radius along bearing l x 45 degrees.
      const double rumbo = l * pi_t / 4;
      EXPECT_NEAR(q->Esquinas[0].Punto.x, ca.x + a.Radio * std::sin(rumbo), 0.05);
      EXPECT_NEAR(q->Esquinas[0].Punto.y, ca.y + a.Radio * std::cos(rumbo), 0.05);
      EXPECT_NEAR(q->Esquinas[0].Punto.z, ca.z, 0.05);
      // Corners 0 and 1 lie on the lower ring, 2 and 3 on the upper one. A turn climbs 19.5 m, so
      // 10 m is a comfortable margin.
      EXPECT_GT(q->Esquinas[2].Punto.z, q->Esquinas[1].Punto.z + 10);
      for (int j = 0; j < 4; ++j) EXPECT_EQ(q->Esquinas[j].Color.valor & 0xFFFFFF, color.valor & 0xFFFFFF);
      EXPECT_NEAR(q->Normal.Modulo(), 1.0, 1e-9);
      // The smoothed normal at corner 0 is horizontal along the bearing.
      const vector3D n = q->Esquinas[0].Normal;
      EXPECT_NEAR(n.Modulo(), 1.0, 1e-9);
      // The absolute value accepts a normal pointing inwards or outwards.
      EXPECT_NEAR(std::fabs(n.x * std::sin(rumbo) + n.y * std::cos(rumbo)), 1.0, 0.02);
    }
  // The top ring has no ring above it to join.
  EXPECT_EQ(t.Quad(4, 0), nullptr);
}

TEST_F(Termica, FlatStepsLeaveGapsAndTheRampReachesMinusHalf) {
  TTermica t(nullptr);
  // Inserts a thermal point by hand, given metres east of the reference, altitude and climb rate,
  // so the slope of each step is exact.
  auto punto = [&](double este, double alto, double ascenso) {
    auto* p = new TPuntTermica;
    Centro_Termica().Desplaza(p->Centro, pi_t / 2, este);
    p->Centro.Altitud = float(alto);
    p->Ascenso = p->Ascenso_2 = ascenso;
    p->Radio = 30;
    t.Puntos_Termica.Inserta(p);
  };
  punto(0, 1000, 0.3);
  t.Calcula_Quads(Local_Termica(), nullptr);
  EXPECT_EQ(t.Quads.Num_Elems(), 0) << "one thermal point: no column";
  punto(120, 1009.9, 2.0);   // rises 9.9 over 120 m: less than 1 in 12
  punto(120, 1100, 1.0);     // straight up
  punto(240, 1110.1, 1.0);   // 10.1 over 120 m: enough
  t.Calcula_Quads(Local_Termica(), nullptr);
  // The lowest climb is 0.3, yet the ramp still starts at -0.5; its top follows the highest climb.
  EXPECT_DOUBLE_EQ(t.Minimo_Rampa, -0.5);
  EXPECT_DOUBLE_EQ(t.Maximo_Rampa, 2.0);
  for (int l = 0; l < 8; ++l) {
    // The limit is 120 / 12 = 10 m: a rise of 9.9 leaves a gap and 10.1 does not. The gap keeps
    // its place, so the steps above it are still numbered 1 and 2.
    EXPECT_EQ(t.Quad(0, l), nullptr);
    EXPECT_NE(t.Quad(1, l), nullptr);
    EXPECT_NE(t.Quad(2, l), nullptr);
  }
  TColorVariableParams rampa;
  rampa.Pon_Colores_Signo();
  rampa.Set_Rango(-0.5, 2.0);
  // Colour belongs to the ring, not the quad: corner 0 takes the lower point's climb of 2.0 and
  // corner 3 the upper point's 1.0.
  EXPECT_EQ(t.Quad(1, 0)->Esquinas[0].Color.valor, rampa.Get_Color(2.0).valor);
  EXPECT_EQ(t.Quad(1, 0)->Esquinas[3].Color.valor, rampa.Get_Color(1.0).valor);
  // A ring without a neighbour below smooths over its own sectors only.
  EXPECT_NEAR(t.Quad(1, 3)->Esquinas[0].Normal.Modulo(), 1.0, 1e-9);
}

// A view on a picture: 1 degree = 100 km, 0.2 pixels per metre.
class Vista_Termica : public IDC_Senderix {
 public:
  explicit Vista_Termica(const TPuntoCoord& centro) {
    imagen.Crea(300, 300);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, 300, 300));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new Proy_Test(true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(centro, 0.2);
    // No pen and a white brush, on a rectangle larger than the picture, so that every pixel starts
    // white and the colour checks have a known background.
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, 302, 302));
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    // Four bytes a pixel, stored blue, green, red. Rows are stepped by Bytes_Fila, and x and y
    // must lie within 0 to 299, as nothing checks them here.
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  int Cuenta(TColorIG c) const {
    int n = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) n += Pixel(x, y) == c;
    return n;
  }
  // Declared before canvas, which draws on this picture's HDC, so that the picture is destroyed
  // after it.
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

TEST_F(Termica, MapDrawingBoxPathAndOneCirclePerTurn) {
  TPuntoCoord centro;
  centro.Longitud = 0.0;
  centro.Latitud = 0.0;
  Vista_Termica vista(centro);
  TTermica t(nullptr);
  auto punto = [&](double lon, double radio) {
    auto* p = new TPuntTermica;
    p->Centro.Longitud = lon;
    p->Centro.Latitud = 0;
    p->Radio = radio;
    t.Puntos_Termica.Inserta(p);
  };
  // At 100 km a degree and 0.2 pixels a metre, 0.002 degrees are 200 m or 40 pixels, so the three
  // centres lie at 0, 40 and 80 pixels east.
  punto(0.0, 100);     // 20 pixels
  punto(0.002, 3);     // 0.6 pixels: no circle
  punto(0.004, 20000); // not drawn
  t.Coord_Inicio.Longitud = -0.001;
  t.Coord_Inicio.Latitud = -0.001;
  t.Coord_Fin.Longitud = 0.001;
  t.Coord_Fin.Latitud = 0.001;
  t.Pinta_Recuadro(vista);
  TPointIG c;
  vista.Coord_a_Pixel(centro, c);
  // The circle of the first turn: red at 20 pixels, white inside.
  EXPECT_EQ(vista.Pixel(c.x, c.y - 20), TColorIG::Rojo());
  // The box's side also passes 20 pixels from the centre, so red here shows that the circle ends
  // up on top of the black box.
  EXPECT_EQ(vista.Pixel(c.x - 20, c.y), TColorIG::Rojo());
  EXPECT_EQ(vista.Pixel(c.x - 10, c.y - 10), TColorIG::Blanco());
  // The path of the centres runs east to the second one only.
  EXPECT_EQ(vista.Pixel(c.x + 30, c.y), TColorIG::Rojo());
  EXPECT_EQ(vista.Pixel(c.x + 60, c.y), TColorIG::Blanco());
  // The black box from first to last coordinate (40 x 40 pixels).
  EXPECT_EQ(vista.Pixel(c.x - 20, c.y - 20), TColorIG::Negro());
  EXPECT_EQ(vista.Pixel(c.x + 20, c.y + 20), TColorIG::Negro());
}

TEST_F(Termica, InstalledMakerFindsTheThermalsOfAFlight) {
  Instala_Termicas();
  config->TipoPrograma.Set_Valor(0);  // the flight edition finds thermals
  // A glide north, then circling up 200 m.
  auto v = std::make_unique<TVolGPS>(nullptr);
  for (int i = 0; i < 80; ++i) {
    auto* p = new TPuntVol;
    // From 2000 m to 420 m south of the thermal's centre, at 20 m/s, sinking 1 m/s to 921 m.
    Centro_Termica().Desplaza(p->Coord, 0, -2000 + i * 20.0);
    p->Coord.Altitud = p->Alt_GPS = float(1000 - i);
    p->Hora = Hora_Termica(i);
    v->Anyade_Punto(p, false, false);
  }
  auto climb = Circulos({.radio = 50, .deriva = 0, .vz = 1.5, .dt = 1, .puntos = 200});
  for (int i = 0; i < climb->Num_Puntos(); ++i) {
    auto* p = new TPuntVol;
    p->Copia(climb->Punto(i));
    // The climb is laid onto the end of the glide: altitude goes on from 921 m and time from
    // second 80, replacing the values Circulos gave.
    p->Coord.Altitud = p->Alt_GPS = float(921 + 1.5 * i);
    p->Hora = Hora_Termica(80 + i);
    v->Anyade_Punto(p, false, false);
  }
  v->Recalculo_Pendiente = true;
  v->Recalculate(true);
  int termicas = 0;
  // Indices run from Primer_Indice, which need not be 0, and the segments include kinds other than
  // thermals, hence the cast.
  for (int i = v->Tramos->Primer_Indice(); i < v->Tramos->Primer_Indice() + v->Tramos->Num_Elems(); ++i) {
    auto* t = dynamic_cast<TTermica*>(&v->Tramos->Elem(i));
    if (!t) continue;
    ++termicas;
    // The climb holds 199 / 19.5 = 10.2 turns; asking for 8 leaves the detection room to cut some
    // at either end.
    EXPECT_GE(t->Giros, 8);
    EXPECT_NEAR(t->Radio_Medio, 50, 6);
    DString nombre;
    t->Nombre(nombre);
    EXPECT_FALSE(nombre.Es_Vacia());
    // Analysed in place on the flight's own points, as on a copy of them.
    TVolGPS copia(nullptr);
    // Indice_Fin is inclusive. The copy numbers its points from 0, so Calcula below gets
    // Indice_Inicio to bring its range back to the flight's indices.
    for (int k = t->Indice_Inicio; k <= t->Indice_Fin; ++k) copia.Puntos.Nuevo_Elem().Copia(v->Punto(k));
    copia.Recalculo_Pendiente = true;
    copia.Recalculate(false);
    TTermica otra(v.get());
    otra.Calcula(copia, t->Indice_Inicio);
    EXPECT_EQ(otra.Indice_Fin, t->Indice_Fin);
    EXPECT_EQ(otra.Giros, t->Giros);
    ASSERT_EQ(otra.Num_Puntos_Termica(), t->Num_Puntos_Termica());
    for (int k = 0; k < t->Num_Puntos_Termica(); ++k) {
      EXPECT_NEAR(otra.Punto_Termica(k).Radio, t->Punto_Termica(k).Radio, 1e-9);
      EXPECT_NEAR(otra.Punto_Termica(k).Centro.Longitud, t->Punto_Termica(k).Centro.Longitud, 1e-12);
    }
    EXPECT_NEAR(otra.Distancia_Recorrida, t->Distancia_Recorrida, 0.5);
  }
  // The glide must not count as a thermal, nor the climb be split into two.
  EXPECT_EQ(termicas, 1);
}

}  // namespace
