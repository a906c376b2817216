// 3D objects drawn without a display through the EGL binding: the matrices
// an object is drawn under (size and SCALE with the vertical factor, heading,
// the tilt limit, the third angle, the centre, the placement file, the 3DS
// turn, pushes and pops), the pixels of lit and textured faces under the
// object light, the display list recorded once, and a failure while the list
// records, which leaves no list open and shows one box after the frame.
#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "../raster/Malla3ds_prueba.h"
#include "Dialogos_guion.h"
#include "Dib_ig.h"
#include "Enlace_egl.h"
#include "Idc_opengl.h"
#include "Objeto3d_matriz.h"
#include "Objeto3d_util.h"
#include "Plat_messages.h"

namespace objeto3d_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGrado = kPi / 180;

// An element that notes the matrix and the light it is drawn under, and
// throws while it is told to.
class Sonda : public TElementoObj3D {
 public:
  explicit Sonda(TObjeto3D* o) : TElementoObj3D(o, 0) {}
  void Pinta(IDCOpenGL& dc) override {
    ++llamadas;
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    ambiente = dc.Luz.Ambiente;
    if (lanza > 0) {
      --lanza;
      throw 7;
    }
  }
  void Lee_Parametros(const DString&, DString&) override {}
  vector3D Aplica(const vector3D& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  double m[16] = {};
  double ambiente = 0;
  int llamadas = 0;
  int lanza = 0;
};

class Pinta3D : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TEnlaceEGL::Disponible()) GTEST_SKIP() << "no surfaceless EGL";
    ventana.ancho = ventana.alto = 64;
    gl.Pon_Enlace(std::make_unique<TEnlaceEGL>());
    int bits = 0;
    DString error;
    ASSERT_TRUE(gl.SetWindow(&ventana, bits, TColorIG::Negro(), TRectIG(0, 0, 64, 64), 1024, error)) << error.Texto();
    Nuevo_Cuadro();
  }
  // One unit a pixel, the origin in the middle of the window.
  void Nuevo_Cuadro() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-32, 32, -32, 32, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gl.Borra_Pantalla();
  }
  // y upwards, as in the window of OpenGL.
  TColorIG Pixel(int x, int y) {
    TDibIG imagen;
    gl.Lee_Pixels(imagen);
    return imagen.Get_Pixel(x, y);
  }
  static void Expect_Color(TColorIG c, int r, int g, int b) {
    EXPECT_NEAR(c.GetR(), r, 1);
    EXPECT_NEAR(c.GetG(), g, 1);
    EXPECT_NEAR(c.GetB(), b, 1);
  }
  static int Profundidad_Pila() {
    GLint n = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &n);
    return n;
  }

  IDCOpenGL gl;
  TVentanaEGL ventana;
};

TEST_F(Pinta3D, TheMatricesAnObjectIsDrawnUnder) {
  struct Caso {
    const char* nombre;
    const char* texto;
    vector3D posicion;
    double rumbo, tamanyo, segundo, factor, tercero;
    vector3D punto, esperado;
  } casos[] = {
      {"size 2, SCALE 10, vertical 0.5", "SCALE=10", {1, 2, 3}, 0, 2, 0, 0.5, 0, {1, 1, 1}, {21, 22, 13}},
      {"heading", "", {0, 0, 0}, 90 * kGrado, 1, 0, 1, 0, {1, 0, 0}, {0, 1, 0}},
      {"tilt 75 drawn as 60", "", {0, 0, 0}, 0, 1, 75 * kGrado, 1, 0, {0, 1, 0}, {0, 0.5, std::sqrt(3) / 2}},
      {"tilt -75 drawn as -60", "", {0, 0, 0}, 0, 1, -75 * kGrado, 1, 0, {0, 1, 0}, {0, 0.5, -std::sqrt(3) / 2}},
      {"tilt 45", "", {0, 0, 0}, 0, 1, 45 * kGrado, 1, 0, {0, 1, 0}, {0, std::sqrt(0.5), std::sqrt(0.5)}},
      {"third angle 40: 20 about y the other way", "", {0, 0, 0}, 0, 1, 0, 1, 40 * kGrado, {1, 0, 0},
       {std::cos(20 * kGrado), 0, std::sin(20 * kGrado)}},
      {"centre drawn at the position", "CENTER=[1,0,0]", {5, 0, 0}, 0, 1, 0, 1, 0, {1, 0, 0}, {5, 0, 0}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TObjeto3D o;
    DString error;
    ASSERT_TRUE(Lee_Texto(o, k.texto, error));
    auto* s = new Sonda(&o);
    o.Elementos.Inserta(s);
    gl.Luz.Ambiente = 0.25;
    o.Pinta(k.posicion, gl, k.rumbo, k.tamanyo, k.segundo, k.factor, k.tercero);
    ASSERT_EQ(s->llamadas, 1);
    Expect_Punto(s->Aplica(k.punto), k.esperado.x, k.esperado.y, k.esperado.z, 1e-5);
    // Drawn under the object light; the view's light is back afterwards.
    EXPECT_EQ(s->ambiente, 0.7);
    EXPECT_EQ(gl.Luz.Ambiente, 0.25);
    EXPECT_EQ(Profundidad_Pila(), 1);
  }
}

TEST_F(Pinta3D, PlacementPushesAndThe3DSTurn) {
  test::Temp_Dir dir;
  test::Write_File(dir.File("p.3di"), "PUSHTRANS=[1,0,0]\nPUSHTRANS=[0,1,0]\nPOP\nPOP\n");
  test::Write_File(dir.File("p.3di.matrix"), "h\nh\ntrans,0,0,1,0\nscale,0,0,0,2\n");
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(o.Lee_Fichero(TStringNomFitx(dir.File("p.3di")), error)) << error.Texto();
  auto* antes = new Sonda(&o);
  auto* entre = new Sonda(&o);
  auto* dentro = new Sonda(&o);
  o.Elementos.Inserta(antes, 0);   // before the first push
  o.Elementos.Inserta(dentro, 3);  // after both pushes
  o.Elementos.Inserta(entre, 5);   // after the first pop
  o.Pinta(vector3D(0, 0, 0), gl, 0, 1, 0, 1, 0);
  // The placement first (scale 2, then up 1), then the pushes.
  Expect_Punto(antes->Aplica(vector3D(1, 0, 0)), 2, 0, 1, 1e-9);
  Expect_Punto(dentro->Aplica(vector3D(0, 0, 0)), 2, 2, 1, 1e-9);
  Expect_Punto(entre->Aplica(vector3D(0, 0, 0)), 2, 0, 1, 1e-9);
  EXPECT_EQ(Profundidad_Pila(), 1);
  EXPECT_EQ(o.Contador_Push, 0);

  using namespace test_3ds;
  test::Write_File(dir.File("m.3ds"), Fichero(Objeto("t", Malla(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                                                                Caras({{0, 1, 2}})))));
  TObjeto3D m;
  ASSERT_TRUE(m.Lee_Fichero(TStringNomFitx(dir.File("m.3ds")), error));
  auto* s = new Sonda(&m);
  m.Elementos.Inserta(s);
  m.Pinta(vector3D(0, 0, 0), gl, 0, 1, 0, 1, 0);
  // Turned -90 degrees about its vertical axis against the same geometry in 3DI.
  Expect_Punto(s->Aplica(vector3D(1, 0, 0)), 0, -1, 0, 1e-6);
}

TEST_F(Pinta3D, LitFacesTexturesAndTheListRecordedOnce) {
  test::Temp_Dir dir;
  Graba_Imagen(dir.File("verde.bmp"), 32, 32, TColorIG::TColorIG_RGB(0, 200, 0));
  test::Write_File(dir.File("o.3di"),
                   "COLOR=(200,0,0)\n"
                   "QUAD=[-10,-10,0]:[10,-10,0]:[10,10,0]:[-10,10,0]\n"
                   "COLOR=(0,0,200)\n"
                   "XTRUSION=[20,0,0]|[0,-5,0]:[0,5,0]|[0,0,0]:1:[8,0,0]:1\n"
                   "TEXTURET=verde.bmp\n"
                   "QUAD=[-30,-30,0]:[-20,-30,0]:[-20,-20,0]:[-30,-20,0]\n");
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(o.Lee_Fichero(TStringNomFitx(dir.File("o.3di")), error)) << error.Texto();
  o.Pinta(vector3D(0, 0, 0), gl, 0, 1, 0, 1, 0);
  ASSERT_NE(o.Lista, nullptr);
  const int32_t lista = o.Lista->Numero;
  EXPECT_NE(lista, -1);
  // The object light: 0.7 + 0.7 · 0.3 · sin 0.2 of the colour for a face
  // looking up (200 → 148), whatever the view's light.
  const int lit = int(200 * (0.7 + 0.7 * 0.3 * std::sin(0.2)));
  ASSERT_EQ(lit, 148);
  const int esperado = int(lit / 256.0 * 255 + 0.5);
  Expect_Color(Pixel(32, 32), esperado, 0, 0);
  Expect_Color(Pixel(56, 32), 0, 0, esperado);  // the extruded band, lit by its vertex normals
  Expect_Color(Pixel(7, 7), 0, 200, 0);         // the texture's own colours
  Expect_Color(Pixel(16, 32), 0, 0, 0);
  // The texture was made before the list recorded it.
  EXPECT_TRUE(o.Texturas.Textura(0).Preparada());
  EXPECT_TRUE(o.Texturas.Textura(0).Textura.Es_Valida());

  // Later draws call the same list, here moved by 5 pixels.
  Nuevo_Cuadro();
  o.Pinta(vector3D(0, 5, 0), gl, 0, 1, 0, 1, 0);
  EXPECT_EQ(o.Lista->Numero, lista);
  Expect_Color(Pixel(32, 41), esperado, 0, 0);
  Expect_Color(Pixel(32, 22), 0, 0, 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Pinta3D, AFailureWhileRecordingLeavesNoListOpenAndOneBox) {
  test::Guion_Instalado guion;
  plat::Clear_Messages();
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(Lee_Texto(o, "COLOR=(200,0,0)\nQUAD=[-10,-10,0]:[10,-10,0]:[10,10,0]:[-10,10,0]\nPUSHTRANS=[1,0,0]\nPOP",
                        error));
  auto* s = new Sonda(&o);
  s->lanza = 2;
  o.Elementos.Inserta(s, 3);  // inside the push
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    Nuevo_Cuadro();
    o.Pinta(vector3D(0, 0, 0), gl, 0, 1, 0, 1, 0);
    GLint abierta = -1;
    glGetIntegerv(GL_LIST_INDEX, &abierta);
    EXPECT_EQ(abierta, 0);
    EXPECT_EQ(o.Lista, nullptr);
    EXPECT_EQ(Profundidad_Pila(), 1);
    EXPECT_EQ(o.Contador_Push, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Nothing is shown inside the paint; the box comes after the frame, once.
    EXPECT_EQ(guion.guion->Cajas.size(), vez == 0 ? 0u : 1u);
    plat::Pump_Messages();
    ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  }
  EXPECT_EQ(guion.guion->Cajas[0].Texto, "Undefined critical in TObjeto3D::Pinta tr=4");
  EXPECT_EQ(guion.guion->Cajas[0].Caption, "Senderix");
  EXPECT_EQ(guion.guion->Cajas[0].Flags, unsigned(plat::MB_ICONINFORMATION));
  // The next draw records the list again, whole, and the frame is drawn.
  Nuevo_Cuadro();
  o.Pinta(vector3D(0, 0, 0), gl, 0, 1, 0, 1, 0);
  ASSERT_NE(o.Lista, nullptr);
  EXPECT_EQ(s->llamadas, 3);
  Nuevo_Cuadro();
  o.Pinta(vector3D(0, 0, 0), gl, 0, 1, 0, 1, 0);
  EXPECT_EQ(s->llamadas, 3);
  EXPECT_GT(Pixel(32, 32).GetR(), 100);
}

// The program's own symbols read cleanly and draw.
TEST_F(Pinta3D, TheShippedSymbolsReadAndDraw) {
  struct Caso {
    const char* fichero;
    double tamanyo;  // to fill about half the window
    int minimo;      // elements at least
  } casos[] = {{"parapente.3di", 0.4, 11}, {"waypoint.3di", 0.5, 5}, {"helicoptero.3di", 0.6, 15},
               {"box.3di", 1.2, 12}, {"brujula.3di", 2.2, 10}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.fichero);
    TObjeto3D o;
    DString error;
    const std::string fichero = std::string(SENDERIX_SOURCE_DIR) + "/data/symbols/3D/" + k.fichero;
    ASSERT_TRUE(o.Lee_Fichero(TStringNomFitx(fichero), error)) << error.Texto();
    EXPECT_STREQ(error.Texto(), "");
    EXPECT_GE(o.Num_Elementos(), k.minimo);
    Nuevo_Cuadro();
    // Seen from the side and a little from above.
    glRotated(-70, 1, 0, 0);
    o.Pinta(vector3D(0, 0, 0), gl, 0.5, k.tamanyo, 0, 1, 0);
    TDibIG imagen;
    gl.Lee_Pixels(imagen);
    int pintados = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) pintados += imagen.Get_Pixel(x, y) != TColorIG::Negro();
    EXPECT_GT(pintados, 40);
    EXPECT_LT(pintados, 64 * 64 * 3 / 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  // The pilot hangs 5.7 m below the wing's centre: the lines end there.
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(o.Lee_Fichero(TStringNomFitx(std::string(SENDERIX_SOURCE_DIR) + "/data/symbols/3D/parapente.3di"), error));
  auto& linea = dynamic_cast<TElementoLinea&>(o.Elemento(2));
  Expect_Punto(linea.Vertices[1], 0, 0, -5.7, 1e-9);
}

}  // namespace
}  // namespace objeto3d_test
