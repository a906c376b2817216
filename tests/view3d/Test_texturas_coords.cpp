// Map content made into a texture: a picture drawn by the viewer's context
// over UTM 31 is calibrated on its corners in the 3D model's projection, and
// a quad textured through the calibration shows the picture's quarters where
// the map has them.
#include <gtest/gtest.h>

#include <memory>

#include "Datums_util.h"
#include "Dib_ig.h"
#include "Enlace_egl.h"
#include "Idc_3d_coords.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Texturas_coords.h"

namespace {

// The viewer's context of a picture, centred on a projected point of UTM 31
// at 10 m per pixel.
class Contexto_Imagen : public IDC_Senderix {
 public:
  Contexto_Imagen(int ancho, int alto, const TProyeccion& p, double x, double y) {
    imagen.Crea(ancho, alto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    Set_Proyeccion(p);
    Calcula_Transformacion();
    TPuntoCoord c;
    EXPECT_TRUE(p.XY_a_Grados(vector2D(x, y), c, -1));
    Zoom_Escala_Centro(c, 0.1);
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

// Quarters, as seen: red top left, green top right, blue bottom left,
// white bottom right.
std::unique_ptr<TDibIG> Cuartos(int w, int h) {
  auto d = std::make_unique<TDibIG>();
  EXPECT_TRUE(d->Crea(w, h, 24));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool arriba = y < h / 2, izq = x < w / 2;
      d->Pon_Pixel(x, h - 1 - y,
                   arriba ? (izq ? TColorIG::Rojo() : TColorIG::Verde()) : (izq ? TColorIG::Azul() : TColorIG::Blanco()));
    }
  return d;
}

class TexturaCoords : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TEnlaceEGL::Disponible()) GTEST_SKIP() << "no surfaceless EGL";
    test::Carga_Datums();
    utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    utm.Asigna_Zona(TZonaUTM(31, 'T'));
    ventana.ancho = ventana.alto = 64;
    vista.Pon_Enlace(std::make_unique<TEnlaceEGL>());
    int bits = 0;
    DString error;
    ASSERT_TRUE(vista.SetWindow(&ventana, bits, TColorIG::Negro(), TRectIG(0, 0, 64, 64), 1024, error));
    vista.Proyeccion_Vista = &utm;
    vista.Proyeccion_Modelo = &utm;
  }
  TProyeccion utm;
  TVentanaEGL ventana;
  IDC_3D_Coords vista;
};

TEST_F(TexturaCoords, CalibratedOnThePictureCornersAndDrawnWhereTheMapIs) {
  Contexto_Imagen contexto(128, 128, utm, 430000, 4580000);
  TTexturaCoords t;
  t.Imagen = Cuartos(128, 128);
  DString error;
  ASSERT_TRUE(t.Create(vista, contexto, true, error)) << error.Texto();
  EXPECT_FALSE(t.Imagen) << "the picture goes once the texture is made";
  ASSERT_TRUE(t.Textura.Es_Valida());
  // The corners lie 640 m from the centre; the projected rectangle is
  // truncated to whole metres and ordered.
  EXPECT_NEAR(t.Rect_Proyectado.left, 429360, 1);
  EXPECT_NEAR(t.Rect_Proyectado.right, 430640, 1);
  EXPECT_NEAR(t.Rect_Proyectado.top, 4579360, 1);
  EXPECT_NEAR(t.Rect_Proyectado.bottom, 4580640, 1);
  EXPECT_TRUE(t.Rect_Coord.Valido);
  EXPECT_LT(t.Rect_Coord.Esquina1.Coord_Grados().Latitud, t.Rect_Coord.Esquina2.Coord_Grados().Latitud);
  // The picture's upper-left corner is s 0, t 1 (rows go bottom-up); the
  // centre of its upper-left quarter a quarter across and three down.
  struct Caso {
    double x, y, s, t;
  };
  const Caso casos[] = {{429360, 4580640, 0, 1}, {430640, 4579360, 1, 0}, {429680, 4580320, 0.25, 0.75}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.x);
    vector2D st(-9, -9);
    ASSERT_TRUE(t.Coord_Textura(vector2D(k.x, k.y), st));
    EXPECT_NEAR(st.x, k.s, 0.02);
    EXPECT_NEAR(st.y, k.t, 0.02);
  }
  // The window shows the map's square as it lies (north up): each quarter in
  // its own corner.
  const vector2D esquinas[4] = {{429360, 4579360}, {430640, 4579360}, {430640, 4580640}, {429360, 4580640}};
  const vector3D v[4] = {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}};
  vector2D st[4];
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(t.Coord_Textura(esquinas[i], st[i]));
  vista.Borra_Pantalla();
  vista.Inicia_2D();
  vista.Activa_Textura(t.Textura);
  const vector3D* pv[4] = {&v[0], &v[1], &v[2], &v[3]};
  const vector2D* pst[4] = {&st[0], &st[1], &st[2], &st[3]};
  const float blanco[4][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  vista.Pinta_Quad_Colores(pv, pst, t.Textura, 0, blanco);
  vista.Desactiva_Textura(t.Textura);
  vista.Restaura_Matrices();
  TDibIG leido;
  vista.Lee_Pixels(leido);
  auto pixel = [&](int x, int y) { return leido.Get_Pixel(x, 63 - y); };  // y from the top
  EXPECT_EQ(pixel(12, 12), TColorIG::Rojo());
  EXPECT_EQ(pixel(52, 12), TColorIG::Verde());
  EXPECT_EQ(pixel(12, 52), TColorIG::Azul());
  EXPECT_EQ(pixel(52, 52), TColorIG::Blanco());
  // Released: texture and calibration go.
  t.Libera();
  vector2D st0;
  EXPECT_FALSE(t.Coord_Textura(vector2D(430000, 4580000), st0));
  EXPECT_FALSE(t.Textura.Es_Valida());
}

TEST_F(TexturaCoords, MissingPictureAndTheCreationNumber) {
  Contexto_Imagen contexto(32, 32, utm, 430000, 4580000);
  TTexturaCoords t;
  EXPECT_EQ(t.Numero_Creacion, 0);
  EXPECT_DOUBLE_EQ(t.Resolucion, 0.1);
  EXPECT_EQ(t.Color, TColorIG::Blanco());
  DString error;
  EXPECT_FALSE(t.Create(vista, contexto, true, error));
  EXPECT_STREQ(error.Texto(), "TTexturaCoord::Create dib=NULL");
  EXPECT_FALSE(t.Crea_Textura_GL(vista, error));
  EXPECT_STREQ(error.Texto(), "Crea_Textura_GL dib=NULL");
  vector2D st;
  EXPECT_FALSE(t.Coord_Textura(vector2D(0, 0), st));
  // Calibrated without a texture: the picture stays for a later making.
  t.Imagen = Cuartos(32, 32);
  ASSERT_TRUE(t.Create(vista, contexto, false, error)) << error.Texto();
  EXPECT_TRUE(t.Imagen);
  EXPECT_EQ(t.Numero_Creacion, 0);
  ASSERT_TRUE(t.Crea_Textura_GL(vista, error));
  const int32_t primero = t.Numero_Creacion;
  EXPECT_GE(primero, 1);
  TTexturaCoords otra;
  otra.Imagen = Cuartos(32, 32);
  ASSERT_TRUE(otra.Create(vista, contexto, true, error));
  EXPECT_EQ(otra.Numero_Creacion, primero + 1);
  // Without a model projection nothing can be calibrated.
  vista.Proyeccion_Modelo = nullptr;
  TTexturaCoords sin;
  sin.Imagen = Cuartos(32, 32);
  EXPECT_FALSE(sin.Create(vista, contexto, true, error));
  EXPECT_FALSE(sin.Calibracion);
}

}  // namespace
