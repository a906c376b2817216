// The moving-map mobile on the map: the terrain look-ahead over flat ground
// and a ridge, the scene of a mobile drawn into a picture (icon, label,
// rings, heading line, sprite erasing), the status icon bands and the data
// fields it answers.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "Campos.h"
#include "Config_util.h"
#include "Control_flota.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Idc_senderix.h"
#include "Lectores_imagen.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Test_util.h"
#include "Valor_campo.h"

namespace {

constexpr double kPi = std::numbers::pi;
const TPuntoCoord kOrigen(2.0, 41.5, 1500.f);

TPuntoCoord En(double rumbo, double d, float altitud = 1500.f) {
  TPuntoCoord c;
  kOrigen.Desplaza(c, rumbo, d);
  c.Altitud = altitud;
  return c;
}

TTempsUTC Hace(double segundos) {
  TTempsUTC t;
  t.Pon_Ahora();
  t.Resta(TDifTemps(segundos));
  return t;
}

TDatosGPSActual Fix(const TPuntoCoord& c, const TTempsUTC& hora) {
  TDatosGPSActual d;
  d.Coord = c;
  d.Alt_GPS = c.Altitud;
  d.Hora = hora;
  d.Fix = true;
  d.Estado_Enlace = ENLACE_DATOS;
  d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
  return d;
}

// Ground at a fixed height, with an optional ridge from a distance on.
class Terreno : public TServiciosMovil {
 public:
  double suelo = 0;
  double cresta_desde = -1, cresta = 0;
  int perfiles = 0;
  bool Coords_a_Geocode(const TPuntoCoord&, DString&) override { return false; }
  bool Track_Libro_Flota(const DString&, const TTempsLocal&, TVolGPS&, DString&) override { return false; }
  double Altura_Terreno(const TPuntoCoord&, double) override { return suelo; }
  void Perfil_Terreno(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& p, double paso) override {
    ++perfiles;
    const double largo = a.Distancia(b, 1), rumbo = a.Calcula_Rumbo(b);
    const int n = int(std::lround(largo / paso));
    for (int i = 0; i <= n; ++i) {
      TPuntoCoord c;
      a.Desplaza(c, rumbo, i * paso);
      const bool en_cresta = cresta_desde >= 0 && i * paso >= cresta_desde - 0.5;
      c.Altitud = float(en_cresta ? cresta : suelo);
      p.Anyade_Punto(c);
    }
  }
};

class MovilMapa : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    Registra_Lectores_Imagen();
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    config->TipoPrograma.Set_Valor(0);
    config->Pintar_en_BitmapBase.Set_Valor(true);
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
    namespace fs = std::filesystem;
    fs::copy(fs::path(SENDERIX_SOURCE_DIR) / "data" / "symbols", fs::path(carpeta_.Path()) / "symbols",
             fs::copy_options::recursive);
  }
  void TearDown() override {
    config = anterior_config_;
    plat::Set_Program_Folder(anterior_);
  }
  // A mobile flying north, descending 1 m a second from 1500 m.
  void Vuela(TDatosMovilMovingMap& m, int fixes = 5) {
    for (int i = 0; i < fixes; ++i)
      ASSERT_TRUE(m.Anyade(Fix(En(0, 20.0 * i, float(1500 - i)), Hace(fixes - i)), true));
  }
  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_;
};

// A viewer context on a picture: UTM, the origin at the centre, 0.1 pixel a metre.
class Lienzo {
 public:
  explicit Lienzo(int ancho = 400, int alto = 400, double escala = 0.1) {
    imagen.Crea(ancho, alto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    dc.Set_Canvas(canvas.get());
    dc.Pon_Rect(TRectIG(0, 0, ancho, alto));
    dc.W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Tipo(2);
    dc.Set_Proyeccion(p);
    dc.Calcula_Transformacion();
    dc.Zoom_Escala_Centro(kOrigen, escala);
    Limpia();
  }
  void Limpia() {
    dc.Set_Pluma(TColorIG::Ninguno(), 1);
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Pinta_Rectangulo(TRectIG(-1, -1, imagen.Ancho() + 2, imagen.Alto() + 2));
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  bool Blanco(int x, int y) const { return Pixel(x, y) == TColorIG::Blanco(); }
  // The box of the pixels that are not white.
  TRectIG Caja() const {
    TRectIG r(imagen.Ancho(), imagen.Alto(), -1, -1);
    for (int y = 0; y < imagen.Alto(); ++y)
      for (int x = 0; x < imagen.Ancho(); ++x)
        if (!Blanco(x, y)) {
          r.left = std::min(r.left, x), r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
  }
  // Pixels of text or lines: darker than mid grey.
  int Oscuros(const TRectIG& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const TColorIG c = Pixel(x, y);
        n += c.GetR() + c.GetG() + c.GetB() < 300;
      }
    return n;
  }
  // Whether a pixel of the colour lies within d pixels of (x, y).
  bool Cerca(int x, int y, TColorIG color, int d = 2) const {
    for (int j = y - d; j <= y + d; ++j)
      for (int i = x - d; i <= x + d; ++i)
        if (Pixel(i, j) == color) return true;
    return false;
  }
  int No_Blancos() const {
    int n = 0;
    for (int y = 0; y < imagen.Alto(); ++y)
      for (int x = 0; x < imagen.Ancho(); ++x) n += !Blanco(x, y);
    return n;
  }
  IDC_Senderix dc;
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

// ---- terrain look-ahead ----

TEST_F(MovilMapa, LookAheadIsBuiltOnlyInFlightWhenNotCirclingAndRebuiltAfterTwentyDegrees) {
  Terreno t;
  TDatosMovilMovingMap m(nullptr, &t);
  // The mobile's clock stands still on a whole second: the ages below are
  // exact, whatever the machine's load.
  TTempsUTC ahora = Hace(0);
  ahora.Segundo = std::floor(ahora.Segundo);
  m.Reloj = [&ahora] { return ahora; };
  Vuela(m);
  m.Colision.Activo = true;

  config->TipoPrograma.Set_Valor(1);
  m.Revisa_Perfil_Delante(nullptr);
  EXPECT_EQ(m.Colision.Ruta_Perfil, nullptr);
  config->TipoPrograma.Set_Valor(0);
  m.Sentido_Giro = 1;
  m.Revisa_Perfil_Delante(nullptr);
  EXPECT_EQ(m.Colision.Ruta_Perfil, nullptr);
  m.Sentido_Giro = 0;

  // A course near the initial course at build (-1 rad) still gets its first
  // profile.
  m.Rumbo = 2 * kPi - 1.0 + 0.1;
  m.Revisa_Perfil_Delante(nullptr);
  ASSERT_NE(m.Colision.Ruta_Perfil, nullptr);
  EXPECT_EQ(t.perfiles, 1);
  EXPECT_DOUBLE_EQ(m.Colision.Paso, 240.0);
  TPolilineaCoords* tramo = m.Colision.Ruta_Perfil->Elem(0).Tramo;
  ASSERT_NE(tramo, nullptr);
  EXPECT_EQ(tramo->Num_Puntos(), 51);
  EXPECT_NEAR(m.Colision.Ruta_Perfil->Elem(0).Coord.Distancia(m.Colision.Ruta_Perfil->Elem(1).Coord, 1), 12000, 15);

  struct Caso {
    double grados;
    double edad;
    int perfiles;
  };
  // Rebuilt from 20 degrees off the course at build on, once the last build
  // is 3 s old or more.
  const Caso casos[] = {{19.99, 4, 1}, {21, 2.99, 1}, {21, 3, 2}, {-20.01, 3, 3}, {-19.99, 60, 3}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.grados << " degrees, " << c.edad << " s");
    m.Rumbo = m.Colision.Rumbo_Calculo + c.grados * kPi / 180;
    m.Colision.Horas[1] = ahora;
    m.Colision.Horas[1].Resta(TDifTemps(c.edad));
    const int antes = t.perfiles;
    m.Revisa_Perfil_Delante(nullptr);
    EXPECT_EQ(t.perfiles, c.perfiles);
    // A rebuild is stamped by the mobile's clock.
    if (t.perfiles > antes) EXPECT_TRUE(m.Colision.Horas[1] == ahora);
  }
}

TEST_F(MovilMapa, ClearanceOverFlatGroundAndARidge) {
  struct Caso {
    const char* nombre;
    double suelo, cresta_desde, cresta, planeo, volado;
    double aviso, impacto, peligro;
  };
  // The glide path from 1500 m at ratio 10 loses 1 m every 10 m.
  const Caso casos[] = {
      {"1000 m below", 500, -1, 0, 10, 0, 7200, 10080, 10080},
      {"2000 m below", -500, -1, 0, 10, 0, 12000, -1, 12000},
      // 2400 m ahead the path is at 1260 m; a ridge 200 m above it.
      {"ridge", 0, 2400, 1460, 10, 0, 2400, 2400, 2400},
      {"ridge, 300 m flown", 0, 2400, 1460, 10, 300, 2100, 2100, 2100},
      // A climbing mobile or a ratio 0 glides at 100: 50 m above the ground
      // it meets it after 5000 m.
      {"ratio 0", 1450, -1, 0, 0, 0, 240, 5040, 5040},
      {"climbing", 1450, -1, 0, -5, 0, 240, 5040, 5040},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Terreno t;
    t.suelo = c.suelo;
    t.cresta_desde = c.cresta_desde;
    t.cresta = c.cresta;
    TDatosMovilMovingMap m(nullptr, &t);
    ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
    m.Ultimo_Dato.Hay_Valor_13 = true;
    m.Ultimo_Dato.Valor_13 = c.planeo;
    m.Colision.Activo = true;
    m.Revisa_Perfil_Delante(nullptr);
    ASSERT_NE(m.Colision.Ruta_Perfil, nullptr);
    m.Colision.Distancia_Volada = c.volado;
    double g = 0, aviso = 0, peligro = 0;
    ASSERT_TRUE(m.Datos_Colision(g, aviso, peligro));
    EXPECT_DOUBLE_EQ(g, c.planeo > 0 ? c.planeo : 100.0);
    EXPECT_NEAR(aviso, c.aviso, 1e-6);
    EXPECT_NEAR(m.Colision.Distancia_Impacto, c.impacto, 1e-6);
    EXPECT_NEAR(peligro, c.peligro, 1e-6);
    if (c.impacto > 0) EXPECT_NEAR(m.Colision.Punto_Impacto.Distancia(En(0, c.impacto), 1), 0, 1.0);
    // Field 63 recomputes only after a new fix; the impact distance or "--".
    m.Colision.Punto_Nuevo = true;
    TValCampo v;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(63, v, true, false));
    if (c.impacto < 0) EXPECT_STREQ(v.Texto.Texto(), "--");
    else EXPECT_NEAR(v.Valor(), c.impacto, 1e-6);
  }
}

TEST_F(MovilMapa, NoProfileNoResult) {
  TDatosMovilMovingMap m(nullptr);
  ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
  double g, a, p;
  EXPECT_FALSE(m.Datos_Colision(g, a, p));
  // Enabled but without elevation models: the profile has no samples.
  m.Colision.Activo = true;
  m.Revisa_Perfil_Delante(nullptr);
  m.Colision.Punto_Nuevo = true;
  EXPECT_FALSE(m.Datos_Colision(g, a, p));
}

// ---- drawing ----

TEST_F(MovilMapa, AMobileWithoutAnyFixDrawsNothing) {
  Lienzo l;
  TDatosMovilMovingMap m(nullptr);
  m.Reinicia(0, nullptr);
  EXPECT_FALSE(m.Pinta(l.dc, false, false));
  EXPECT_EQ(l.No_Blancos(), 0);
}

TEST_F(MovilMapa, IconIsScaledByCursorSizeAndCentredOnThePosition) {
  config->Usar_Linea_Proa.Set_Valor(false);
  config->Usar_Anillo_Fijo.Set_Valor(false);
  // A blue 32 x 32 square whose right-hand corners are magenta, the
  // transparent colour (one of them is where a reader takes it from).
  std::vector<uint32_t> pixeles(32 * 32, 0x0000FF);
  pixeles[31] = pixeles[32 * 32 - 1] = 0xFF00FF;
  TDibIGyMask cuadrado;
  cuadrado.Asigna_Pixeles(32, 32, pixeles.data(), TColorIG::Magenta());
  const std::string icono = carpeta_.File("cuadrado.bmp");
  ASSERT_TRUE(cuadrado.Graba_BMP_Con_Fondo(icono.c_str(), TColorIG::Magenta()));
  config->Nom_Bitmap_MovingMap.Set_Valor(icono.c_str());
  const TColorIG azul = TColorIG::TColorIG_RGB(0, 0, 255);
  for (float tamanyo : {1.0f, 2.0f}) {
    SCOPED_TRACE(tamanyo);
    config->Cursor_Size.Set_Valor(tamanyo);
    Lienzo l;
    TDatosMovilMovingMap m(nullptr);
    ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
    ASSERT_TRUE(m.Pinta(l.dc, false, false));
    ASSERT_FALSE(m.Icono_Movil.Esta_Vacia());
    if (const char* d = std::getenv("SENDERIX_IDC_PNG"))
      QImage(l.imagen.Datos_Dib().bits, 400, 400, QImage::Format_RGB32).save(QString(d) + "/icono.png");
    const int medio = int(16 * tamanyo);
    const int x = m.Pixel_Pantalla[0], y = m.Pixel_Pantalla[1];
    EXPECT_NEAR(x, 200, 1);
    EXPECT_NEAR(y, 200, 1);
    const TRectIG caja = l.Caja();
    EXPECT_EQ(caja.left, x - medio);
    EXPECT_EQ(caja.top, y - medio);
    EXPECT_EQ(caja.right, x + medio);
    EXPECT_EQ(caja.bottom, y + medio);
    EXPECT_EQ(l.Pixel(x - medio, y + medio - 1), azul);
    EXPECT_TRUE(l.Blanco(x + medio - 1, y - medio));  // the transparent corners
    EXPECT_TRUE(l.Blanco(x + medio - 1, y + medio - 1));
  }
}

TEST_F(MovilMapa, DefaultIconIsTheRedArrowTurnedToTheCourse) {
  config->Usar_Linea_Proa.Set_Valor(false);
  config->Usar_Anillo_Fijo.Set_Valor(false);
  Lienzo l;
  TDatosMovilMovingMap m(nullptr);
  ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
  m.Rumbo = kPi / 2;  // east
  ASSERT_TRUE(m.Pinta(l.dc, false, false));
  EXPECT_STREQ(m.Nombre_Icono_Cargado.Texto(), "A1_red.bmp");
  // The arrow's tip points east: red east of the centre, not north.
  const TRectIG caja = l.Caja();
  EXPECT_GT(caja.right - caja.left, caja.bottom - caja.top);
  EXPECT_TRUE(l.Cerca(210, 200, TColorIG::TColorIG_RGB(220, 0, 0)));
  EXPECT_TRUE(l.Blanco(200, 186));
}

TEST_F(MovilMapa, SilentFleetMemberShowsTheErrorMarkAndItsLabel) {
  config->Usar_Linea_Proa.Set_Valor(false);
  config->Usar_Anillo_Fijo.Set_Valor(false);
  struct Caso {
    double edad;
    bool error;
  };
  for (const Caso& c : {Caso{10, false}, Caso{601, true}}) {
    SCOPED_TRACE(c.edad);
    Lienzo l;
    TDatosMovilMovingMap m(nullptr);
    m.Identificador = "TAXI1";
    ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(c.edad)), true));
    ASSERT_TRUE(m.Pinta(l.dc, false, false));
    // The error mark is a red X on white over the icon's centre; the plain
    // icon is red there.
    const bool blanco_centro = l.Blanco(200 + 3, 200 - 3) || l.Blanco(200 - 3, 200 - 3);
    EXPECT_EQ(blanco_centro, c.error);
    // The label under the icon: black text on white.
    EXPECT_GT(l.Oscuros(TRectIG(170, 218, 230, 238)), 20);
  }
}

TEST_F(MovilMapa, OwnReceiverIsLabelledOnlyAmongSeveral) {
  config->Usar_Linea_Proa.Set_Valor(false);
  config->Usar_Anillo_Fijo.Set_Valor(false);
  for (bool varios : {false, true}) {
    SCOPED_TRACE(varios);
    Lienzo l;
    TDatosMovilMovingMap m(nullptr);
    ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
    ASSERT_TRUE(m.Pinta(l.dc, false, varios));
    EXPECT_EQ(l.Oscuros(TRectIG(170, 218, 230, 238)) > 20, varios);
  }
}

TEST_F(MovilMapa, HeadingLineInMetresAndRings) {
  config->Cursor_Size.Set_Valor(0.01f);  // no icon in the way
  config->Usar_Paralelas_Proa.Set_Valor(false);
  // Black, inverting: a circle drawn twice leaves no trace.
  config->Color_Lineas_Aux_MovingMap.Set_Valor(0);
  config->Color_Lineas_Aux_MovingMap_Invert.Set_Valor(1);
  config->Pixels_Linea_Proa.Set_Valor(-500);
  config->Numero_Anillos_Variable.Set_Valor(3);
  config->Radio_Anillo_Variable.Set_Valor(1000.f);
  struct Caso {
    const char* nombre;
    bool variables;
    float fijo;
    bool en_100, en_200, en_250;  // black at these radii (pixels)
  };
  const Caso casos[] = {
      {"fixed ring of 2000 m", false, 2000.f, false, true, false},
      {"three rings of 1000 m hide the fixed one of 2000 m", true, 2000.f, true, true, false},
      {"three rings and a fixed one of 2500 m", true, 2500.f, true, true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    config->Usar_Anillo_Variable.Set_Valor(c.variables);
    config->Radio_Anillo_Fijo.Set_Valor(c.fijo);
    Lienzo l(600, 600);
    l.dc.Zoom_Escala_Centro(kOrigen, 0.1);
    TDatosMovilMovingMap m(nullptr);
    ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
    m.Rumbo = 0;
    ASSERT_TRUE(m.Pinta(l.dc, false, false));
    const TColorIG negro = TColorIG::Negro();
    // 500 m at 0.1 pixel a metre: 50 pixels north.
    EXPECT_EQ(l.Pixel(300, 300 - 45), negro);
    EXPECT_EQ(l.Pixel(300, 300 - 49), negro);
    EXPECT_TRUE(l.Blanco(300, 300 - 52));
    EXPECT_EQ(l.Cerca(300 + 100, 300, negro), c.en_100);
    EXPECT_EQ(l.Cerca(300 + 200, 300, negro), c.en_200);
    EXPECT_EQ(l.Cerca(300 + 250, 300, negro), c.en_250);
  }
}

// A scene of a fleet: the own receiver heading for a waypoint, a member
// with its wind arrow and speed arrow, and a silent member. Saved as
// "escena_flota.png" when SENDERIX_IDC_PNG names a folder.
TEST_F(MovilMapa, SceneOfSeveralMobilesWithTheirLines) {
  config->Pixels_Linea_Proa.Set_Valor(-1000);
  config->Usar_Anillo_Variable.Set_Valor(true);
  config->Numero_Anillos_Variable.Set_Valor(2);
  config->Radio_Anillo_Variable.Set_Valor(500.f);
  config->Radio_Anillo_Fijo.Set_Valor(300.f);
  config->View_Wind_Arrow.Set_Valor(true);
  config->Mostrar_Vectores_Vel_Accel.Set_Valor(true);
  Lienzo l(600, 500);
  TDatosMovilMovingMap propio(nullptr);
  Vuela(propio);
  TBaliza destino(nullptr);
  destino.Coord = En(kPi / 2, 1500);
  propio.Destino = &destino;
  TDatosMovilMovingMap taxi(nullptr);
  taxi.Identificador = "TAXI7";
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(taxi.Anyade(Fix(En(-kPi / 2, 1500 - 0 * i + 10.0 * i), Hace(5 - i)), true));
  taxi.Vel_Viento = 4;
  taxi.Dir_Viento = kPi;
  TDatosMovilMovingMap mudo(nullptr);
  mudo.Identificador = "OLD";
  ASSERT_TRUE(mudo.Anyade(Fix(En(kPi, 1500), Hace(900)), true));
  for (TDatosMovilMovingMap* m : {&propio, &taxi, &mudo}) EXPECT_TRUE(m->Pinta(l.dc, m == &taxi, true));
  Icono_Estado_Movil(l.dc, TRectIG(540, 10, 590, 46), propio.Ultimo_Dato, 0);
  Icono_Estado_Movil(l.dc, TRectIG(540, 10, 590, 46), taxi.Ultimo_Dato, 1);
  Icono_Estado_Texto(l.dc, TRectIG(540, 10, 590, 46), "GPRS", "");
  if (const char* d = std::getenv("SENDERIX_IDC_PNG"))
    QImage(l.imagen.Datos_Dib().bits, 600, 500, QImage::Format_RGB32).save(QString(d) + "/escena_flota.png");
  // The target line: yellow edges around a black core, halfway to the waypoint.
  TPointIG t;
  ASSERT_TRUE(l.dc.Coord_a_Pixel(destino.Coord, t));
  const int xm = (propio.Pixel_Pantalla[0] + t.x) / 2, ym = (propio.Pixel_Pantalla[1] + t.y) / 2;
  EXPECT_TRUE(l.Cerca(xm, ym, TColorIG::Amarillo()));
  EXPECT_TRUE(l.Cerca(xm, ym, TColorIG::Negro()));
  // The member's wind arrow blows from the south: cyan below it.
  EXPECT_TRUE(l.Cerca(taxi.Pixel_Pantalla[0], taxi.Pixel_Pantalla[1] + 40, TColorIG::Cian()));
  EXPECT_EQ(l.Pixel(560, 20), TColorIG::Verde());
  EXPECT_EQ(l.Pixel(560, 40), TColorIG::Cian());
}

TEST_F(MovilMapa, SpriteModeErasesTheMobileAndItsLines) {
  config->Pintar_en_BitmapBase.Set_Valor(false);
  config->Pixels_Linea_Proa.Set_Valor(120);
  config->Usar_Anillo_Variable.Set_Valor(true);
  config->Radio_Anillo_Variable.Set_Valor(500.f);
  Lienzo l;
  // A map: grey stripes.
  l.dc.Set_Pluma(TColorIG::Gris_Claro(), 1);
  for (int y = 0; y < 400; y += 7) l.dc.Pinta_Linea(0, y, 400, y);
  const QImage antes = QImage(l.imagen.Datos_Dib().bits, 400, 400, QImage::Format_RGB32).copy();
  TDatosMovilMovingMap m(nullptr);
  ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
  ASSERT_TRUE(m.Pinta(l.dc, false, false));
  const QImage pintada = QImage(l.imagen.Datos_Dib().bits, 400, 400, QImage::Format_RGB32).copy();
  EXPECT_NE(pintada, antes);
  m.Borra(l.dc);
  EXPECT_EQ(QImage(l.imagen.Datos_Dib().bits, 400, 400, QImage::Format_RGB32).copy(), antes);
  // Moved 300 m east and painted again: only the new drawing is there.
  ASSERT_TRUE(m.Anyade(Fix(En(kPi / 2, 300), Hace(0)), true));
  ASSERT_TRUE(m.Pinta(l.dc, false, false));
  m.Repinta(l.dc, false, false);
  m.Borra(l.dc);
  EXPECT_EQ(QImage(l.imagen.Datos_Dib().bits, 400, 400, QImage::Format_RGB32).copy(), antes);
}

TEST_F(MovilMapa, InvertedAuxiliaryLinesInvertTheMap) {
  config->Cursor_Size.Set_Valor(0.01f);
  config->Pixels_Linea_Proa.Set_Valor(100);
  config->Usar_Paralelas_Proa.Set_Valor(false);
  config->Color_Lineas_Aux_MovingMap_Invert.Set_Valor(1);
  Lienzo l;
  l.dc.Set_Pluma(TColorIG::Ninguno(), 1);
  l.dc.Set_Brocha(TColorIG::TColorIG_RGB(10, 20, 30));
  l.dc.Pinta_Rectangulo(TRectIG(0, 0, 400, 400));
  TDatosMovilMovingMap m(nullptr);
  ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
  m.Rumbo = 0;
  ASSERT_TRUE(m.Pinta(l.dc, false, false));
  // Black pen, not-XOR: the destination inverted.
  EXPECT_EQ(l.Pixel(200, 150), TColorIG::TColorIG_RGB(245, 235, 225));
}

TEST_F(MovilMapa, SelectionRingOfTheElementPainter) {
  Lienzo l;
  TDatosMovilMovingMap m(nullptr);
  ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(1)), true));
  m.Pixel_Pantalla[0] = 100;
  m.Pixel_Pantalla[1] = 100;
  m.Pinta(l.dc, 1, -1);
  EXPECT_EQ(l.No_Blancos(), 0);
  m.Pinta(l.dc, 2, -1);
  EXPECT_EQ(l.Pixel(115, 100), TColorIG::Rojo());
  EXPECT_TRUE(l.Blanco(100, 100));
}

TEST_F(MovilMapa, StatusIconBands) {
  struct Caso {
    const char* nombre;
    int enlace;
    bool fix;
    TColorIG color;
  };
  const Caso casos[] = {
      {"data with fix", ENLACE_DATOS, true, TColorIG::Verde()},
      {"data without fix", ENLACE_DATOS, false, TColorIG::Amarillo()},
      {"no position", ENLACE_SIN_POSICION, true, TColorIG::Rojo()},
      {"connecting", ENLACE_CONECTANDO, true, TColorIG::Blanco()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Lienzo l(60, 60);
    l.dc.Set_Pluma(TColorIG::Ninguno(), 1);
    l.dc.Set_Brocha(TColorIG::Gris_Oscuro());
    l.dc.Pinta_Rectangulo(TRectIG(0, 0, 60, 60));
    TDatosGPSActual r;
    r.Estado_Enlace = c.enlace;
    r.Fix = c.fix;
    r.Satelites = 7;
    r.Hay_Vario = true;
    r.Textos[TEXTO_DISPOSITIVO] = "NMEA";
    Icono_Estado_Movil(l.dc, TRectIG(0, 0, 60, 60), r, 1);
    EXPECT_EQ(l.Pixel(58, 22), c.color);
    EXPECT_EQ(l.Pixel(58, 5), TColorIG::Gris_Oscuro());  // band 0 untouched
    Icono_Estado_Texto(l.dc, TRectIG(0, 0, 60, 60), "ok", "");
    EXPECT_EQ(l.Pixel(58, 42), TColorIG::Cian());
    Icono_Estado_Texto(l.dc, TRectIG(0, 0, 60, 60), "ok", "timeout");
    EXPECT_EQ(l.Pixel(58, 42), TColorIG::Rojo());
  }
}

// ---- data fields ----

TEST_F(MovilMapa, FieldsOfLinkStateTimeAndNavigation) {
  TDatosMovilMovingMap m(nullptr);
  TValCampo v;
  v.Texto = "sin tocar";
  EXPECT_FALSE(m.Retorna_Val_Campo_Global(21, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "sin tocar");

  Vuela(m);
  // Speed with link state 0: "--" although the mobile moved.
  m.Ultimo_Dato.Estado_Enlace = ENLACE_SIN_POSICION;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(21, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "--");
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(330, v, true, false));
  EXPECT_EQ(v.Valor(), 3.0);
  m.Ultimo_Dato.Estado_Enlace = ENLACE_DATOS;
  m.Ultimo_Dato.Fix = false;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(330, v, true, false));
  EXPECT_EQ(v.Valor(), 4.0);
  m.Ultimo_Dato.Fix = true;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(21, v, true, false));
  EXPECT_NEAR(v.Valor(), 20.0, 0.5);

  // Without a target.
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(313, v, true, false));
  EXPECT_EQ(v.Valor(), -100.0);
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(315, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "--");

  // A route of three waypoints heading for the second: 316 takes the last
  // one's altitude, 315 the target's.
  TRuta ruta(nullptr);
  ruta.Anyade_Baliza(En(0, 0, 0), "A");
  ruta.Anyade_Baliza(En(0, 5000, 1496), "B");
  ruta.Anyade_Baliza(En(0, 10000, 996), "C");
  m.Ruta = &ruta;
  m.Destino = &ruta.Elem(1);
  m.Distancia_Siguiente = 4920;
  m.Distancia_Destino = 9920;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(315, v, true, false));
  EXPECT_EQ(v.Valor(), 100.0);  // within 1 m of the target's altitude
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(316, v, true, false));
  EXPECT_NEAR(v.Valor(), 9920.0 / 500.0, 1e-9);
  m.Ruta = nullptr;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(316, v, true, false));
  EXPECT_EQ(v.Valor(), 100.0);
  m.Destino = nullptr;
}

TEST_F(MovilMapa, RoadAndKilometrePointOfTheAddress) {
  TDatosMovilMovingMap m(nullptr);
  Vuela(m);
  TValCampo v;
  v.Texto = "old";
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(95, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "");
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(96, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "");
  m.Direccion.Calle = "N-II";
  m.Direccion.Kilometro = 12;
  m.Direccion.Metros = 345;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(95, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "N-II");
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(96, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "12+345");
  m.Direccion.Kilometro = 0;
  m.Direccion.Metros = 260;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(96, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "0.3");
}

TEST_F(MovilMapa, TimeSinceTheLastPoint) {
  struct Caso {
    double horas;
    std::string esperado;
  };
  const Caso casos[] = {{30, "30:00:00"}, {50, std::string("2 ") + Idioma_DorodEDE.Texto(138)}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.horas);
    TDatosMovilMovingMap m(nullptr);
    m.Identificador = "B1";
    ASSERT_TRUE(m.Anyade(Fix(kOrigen, Hace(c.horas * 3600)), true));
    TValCampo v;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(607, v, true, false));
    if (c.horas < 48) {
      // The clock may tick between the fix and the question.
      EXPECT_TRUE(v.Texto == c.esperado.c_str() || v.Texto == "30:00:01") << v.Texto.Texto();
    } else {
      EXPECT_STREQ(v.Texto.Texto(), c.esperado.c_str());
    }
  }
  EXPECT_STREQ(Idioma_DorodEDE.Texto(138), "days");
}

TEST_F(MovilMapa, OfferedFieldsInOrder) {
  auto lista = [](TDatosMovilMovingMap& m) {
    TCampos c;
    m.Retorna_Lista_Campos(c);
    std::vector<int> ids;
    for (int i = 0; i < c.Num_Elems(); ++i) ids.push_back(c.Elem(i).Id);
    return ids;
  };
  TDatosMovilMovingMap propio(nullptr);
  EXPECT_EQ(lista(propio), (std::vector<int>{605, 904, 903, 907, 905, 906, 46, 606, 19, 41, 65, 21, 306, 72, 79, 84,
                                             85, 83, 110, 111, 608, 609, 170, 87, 611}));
  TDatosMovilMovingMap miembro(nullptr);
  miembro.Identificador = "X";
  config->TipoPrograma.Set_Valor(4);
  EXPECT_EQ(lista(miembro),
            (std::vector<int>{605, 904, 903, 907, 905, 906, 46, 606, 19, 41, 65, 21, 306, 72, 79, 607, 84, 85, 83,
                              110, 111, 608, 609, 2609, 2601, 2602, 2603, 2604, 2605, 2606, 2607, 2608, 170, 87, 611}));
}


// ---- the fleet on the map ----

TEST_F(MovilMapa, FleetFindsTheMobileUnderAPointOfTheScreen) {
  Lienzo l;
  TControlFlota f(nullptr);
  config->Vuelos_moving_map.Set_Valor(carpeta_.Path().c_str());
  TDatosGPSActual a = Fix(kOrigen, Hace(2));
  a.Id_Movil = "A";
  TDatosGPSActual b = Fix(En(kPi / 2, 500), Hace(2));  // 50 pixels east
  b.Id_Movil = "B";
  ASSERT_TRUE(f.Anyade_Dato_Movil(1, a));
  ASSERT_TRUE(f.Anyade_Dato_Movil(1, b));
  TPointIG centro, este;
  l.dc.Coord_a_Pixel(kOrigen, centro);
  l.dc.Coord_a_Pixel(En(kPi / 2, 500), este);
  struct Caso {
    int dx, dy, tolerancia, indice;
  };
  // |dx| + |dy| below the tolerance.
  const Caso casos[] = {{0, 0, 10, 0}, {5, 4, 10, 0}, {5, 5, 10, -1}, {-6, 3, 10, 0}, {25, 0, 10, -1}, {25, 0, 26, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " tolerance " << c.tolerancia);
    EXPECT_EQ(f.Busca_Movil_Pantalla(l.dc, c.tolerancia, TPointIG(centro.x + c.dx, centro.y + c.dy)), c.indice);
  }
  EXPECT_EQ(f.Busca_Movil_Pantalla(l.dc, 10, TPointIG(este.x + 2, este.y - 2)), 1);
  // A hidden mobile is not found; the next one under the point is.
  f.Movil(0).Pon_Flag(FLAG_ELEM_VISIBLE, false);
  EXPECT_EQ(f.Busca_Movil_Pantalla(l.dc, 10, centro), -1);
  EXPECT_EQ(f.Busca_Movil_Pantalla(l.dc, 100, centro), 1);
}

TEST_F(MovilMapa, FleetStatusIconsFollowTheLinksAndTheSimulation) {
  const TRectIG rect(20, 30, 80, 66);
  TControlFlota f(nullptr);
  config->Vuelos_moving_map.Set_Valor(carpeta_.Path().c_str());
  Lienzo l;
  // Not active: nothing.
  f.Pinta_Estado(l.dc, rect);
  EXPECT_EQ(l.No_Blancos(), 0);

  // Active without a thread: the last fix's icon in position 0.
  f.Conecta_Externo();
  TDatosGPSActual r = Fix(kOrigen, Hace(1));
  r.Satelites = 7;
  r.Textos[TEXTO_DISPOSITIVO] = "NM";
  f.Nuevo_Dato(r);
  f.Pinta_Estado(l.dc, rect);
  Lienzo esperado;
  Icono_Estado_Movil(esperado.dc, rect, r, 0);
  EXPECT_GT(l.No_Blancos(), 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(l.Pixel(x, y), esperado.Pixel(x, y)) << x << "," << y;

  // Simulating: a blue top third only.
  l.Limpia();
  f.Inicia_Simulacion();
  f.Pinta_Estado(l.dc, rect);
  EXPECT_EQ(l.Pixel(50, 31), TColorIG::Azul());
  EXPECT_EQ(l.Pixel(50, 40), TColorIG::Azul());
  EXPECT_TRUE(l.Blanco(50, 50));
  EXPECT_TRUE(l.Blanco(50, 64));
  f.Termina_Simulacion();
  f.Para_Tiempo_Real(0, nullptr);
}

}  // namespace

namespace {

// The own track in varying colours keeps its colour from one repaint to the
// next; a new segment may take another, which the repaints keep too.
TEST_F(MovilMapa, TheOwnTrackKeepsItsColourAcrossRepaints) {
  config->Usar_MultiColor_MovingMap.Set_Valor(true);
  config->ColorInicial__Movingmap.Set_Valor(0x00A000);
  config->GravarTrack_MovingMap.Set_Valor(true);
  config->Modo_Intervalo_Grabacion.Set_Valor(0);
  TVolGPS track(nullptr);
  TDatosMovilMovingMap propio(nullptr);
  propio.Conectado = true;
  propio.Asigna_Track(&track);
  Vuela(propio, 8);
  ASSERT_GE(track.Num_Puntos(), 2);
  const TColorIG inicial(uint32_t(0x00A000));
  EXPECT_EQ(track.Color, inicial);
  for (int i = 0; i < 12; ++i) {
    Lienzo l;
    ASSERT_TRUE(propio.Pinta(l.dc, false, false));
    ASSERT_EQ(track.Color, inicial) << "repaint " << i;
  }
  // A new segment with data of its own: one colour again for every repaint.
  propio.Conmuta_Grabacion(nullptr);
  propio.Conmuta_Grabacion(nullptr);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(propio.Anyade(Fix(En(0, 200.0 + 20.0 * i, 1400.f), Hace(-1.0 - i)), true));
  Lienzo l;
  ASSERT_TRUE(propio.Pinta(l.dc, false, false));
  const TColorIG segundo = track.Color;
  for (int i = 0; i < 12; ++i) {
    Lienzo otro;
    ASSERT_TRUE(propio.Pinta(otro.dc, false, false));
    ASSERT_EQ(track.Color, segundo) << "repaint " << i;
  }
}

}  // namespace
