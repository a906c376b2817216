// The OpenGL drawing context through the EGL binding, without a display:
// binding failures and their texts, clearing and reading the picture back,
// projection with the depth test, fog, display lists, bitmap text, and
// textures by the direct and the scaled path, checked by the pixels of
// textured quads.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Avisos.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Dib_ig.h"
#include "Enlace_egl.h"
#include "Idc_3d_coords.h"
#include "Idc_opengl.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Texturas_gl.h"

namespace {

const TColorIG kRojo = TColorIG::Rojo(), kVerde = TColorIG::Verde(), kAzul = TColorIG::Azul(),
               kBlanco = TColorIG::Blanco();

// A colour as drawn with the current colour set from it (components / 256):
// full channels come out as 254.
TColorIG Casi(TColorIG c) {
  auto k = [](int v) { return uint8_t(v == 255 ? 254 : v); };
  return TColorIG::TColorIG_RGB(k(c.GetR()), k(c.GetG()), k(c.GetB()));
}

// A binding that fails where it is told to.
class EnlaceFallido : public TEnlaceVentanaGL {
 public:
  int falla_formato = 0;
  uint32_t codigo = 0;
  int bits = 32;
  bool Obten_Dispositivo(void*) override { return true; }
  int Pon_Formato_Pixel(int& b, uint32_t& c) override {
    b = bits;
    c = codigo;
    return falla_formato;
  }
  bool Crea_Contexto(uint32_t& c) override {
    c = codigo;
    return false;
  }
  bool Hay_Contexto() const override { return false; }
  bool Activa() override { return false; }
  bool Es_Actual() const override { return false; }
  void Libera() override {}
  bool Presenta() override { return false; }
  bool Tiene_Buffer_Trasero() const override { return true; }
  bool Glifo(int, TGlifoGL&) override { return false; }
};

TEST(IdcOpenGL, BindingFailuresAndTheirTexts) {
  struct Caso {
    const char* nombre;
    int falla_formato;
    uint32_t codigo;
    int bits;
    bool con_ventana;
    const char* texto;
  };
  const Caso casos[] = {
      {"no window", 0, 0, 32, false, "Error in wglCreateContext, hWnd=NULL"},
      {"no format", 1, 5, 32, true, "ChoosePixelFormat failed error=5"},
      {"format not set", 2, 6, 32, true, "SetPixelFormat failed error=6"},
      {"driver failed, 32 bits", 0, 1114, 32, true,
       "Error in wglCreateContext: ERROR_DLL_INIT_FAILED Probably the drivers of the graphic card are not "
       "correctly installed.You can also try changing the color bits, from 32 to 16.  bits= 32"},
      {"driver failed, 16 bits", 0, 1114, 16, true,
       "Error in wglCreateContext: ERROR_DLL_INIT_FAILED Probably the drivers of the graphic card are not "
       "correctly installed. bits= 16"},
      {"other code", 0, 8, 32, true, "Error in wglCreateContext, err= 8 bits= 32"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    IDCOpenGL gl;
    auto e = std::make_unique<EnlaceFallido>();
    e->falla_formato = k.falla_formato;
    e->codigo = k.codigo;
    e->bits = k.bits;
    gl.Pon_Enlace(std::move(e));
    int bits = 0;
    DString error;
    int ventana = 0;
    EXPECT_FALSE(gl.SetWindow(k.con_ventana ? &ventana : nullptr, bits, kBlanco, TRectIG(0, 0, 10, 10), 1024, error));
    EXPECT_STREQ(error.Texto(), k.texto);
    EXPECT_FALSE(gl.Hay_Contexto());
  }
}

// A context bound to a window of its own through EGL.
class ContextoGL : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TEnlaceEGL::Disponible()) GTEST_SKIP() << "no surfaceless EGL";
    Enlaza(gl, ventana, 64, 48);
  }
  static void Enlaza(IDCOpenGL& g, TVentanaEGL& v, int ancho, int alto) {
    v.ancho = ancho;
    v.alto = alto;
    g.Pon_Enlace(std::make_unique<TEnlaceEGL>());
    int bits = 0;
    DString error;
    ASSERT_TRUE(g.SetWindow(&v, bits, kRojo, TRectIG(0, 0, ancho, alto), 1024, error)) << error.Texto();
    EXPECT_EQ(bits, 32);
    EXPECT_TRUE(g.Hay_Contexto());
  }
  // The picture's pixel (x, y), y counted from the top.
  TColorIG Pixel(int x, int y) {
    gl.Lee_Pixels(imagen);
    return imagen.Get_Pixel(x, imagen.Alto() - 1 - y);
  }
  // A window-sized quad in window pixels (y up) at depth z.
  void Quad_2D(double x0, double y0, double x1, double y1, TColorIG c) {
    gl.Inicia_2D();
    gl.Asigna_Color(c);
    glBegin(GL_QUADS);
    glVertex2d(x0, y0), glVertex2d(x1, y0), glVertex2d(x1, y1), glVertex2d(x0, y1);
    glEnd();
    gl.Restaura_Matrices();
  }
  IDCOpenGL gl;
  TVentanaEGL ventana;
  TDibIG imagen;
};

TEST_F(ContextoGL, ClearsDrawsAndReadsThePictureBack) {
  gl.Borra_Pantalla();
  gl.Lee_Pixels(imagen);
  ASSERT_EQ(imagen.Ancho(), 64);
  ASSERT_EQ(imagen.Alto(), 48);
  EXPECT_EQ(imagen.Bits_Por_Pixel(), 24);
  // Background red: 255/256 of full red, stored as 254.
  EXPECT_EQ(Pixel(0, 0).GetR(), 254);
  EXPECT_EQ(Pixel(63, 47).GetG(), 0);
  Quad_2D(0, 0, 32, 48, kVerde);
  EXPECT_EQ(Pixel(10, 10), Casi(kVerde));
  EXPECT_EQ(Pixel(40, 10).GetR(), 254);
  EXPECT_TRUE(gl.Intercambia_Buffers());
  // A window of height 0: minimised.
  IDCOpenGL otro;
  TVentanaEGL v0;
  otro.Pon_Enlace(std::make_unique<TEnlaceEGL>());
  int bits = 0;
  DString error;
  EXPECT_FALSE(otro.SetWindow(&v0, bits, kRojo, TRectIG(0, 0, 64, 0), 1024, error));
  EXPECT_STREQ(error.Texto(), "Error in IDCOpenGL::SetWindow, minimized window!");
}

TEST_F(ContextoGL, ProjectionAndTheDepthTest) {
  gl.Borra_Pantalla();
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  struct Caso {
    vector3D punto;
    double x, y;
    bool visible;
  };
  const Caso casos[] = {
      {{0, 0, 0}, 32, 24, true},
      {{-0.5, 0.5, 0}, 16, 12, true},
      {{-1.5, 0, 0}, -16, 24, false},  // left of the window: coordinates all the same
      {{0, 1.5, 0}, 32, -12, false},   // above it
  };
  for (const Caso& k : casos) {
    vector3D s(0, 0, 0);
    bool visible = !k.visible;
    gl.Proyecta(k.punto, s, visible, true);
    EXPECT_NEAR(s.x, k.x, 1e-9);
    EXPECT_NEAR(s.y, k.y, 1e-9);
    EXPECT_EQ(visible, k.visible);
    vector3D atras(0, 0, 0);
    ASSERT_TRUE(gl.Desproyecta(s, atras, true));
    EXPECT_NEAR(atras.x, k.punto.x, 1e-9);
    EXPECT_NEAR(atras.y, k.punto.y, 1e-9);
  }
  // Something nearer drawn over the centre hides the point behind it.
  gl.Asigna_Color(kAzul);
  glBegin(GL_QUADS);
  glVertex3d(-0.2, -0.2, 0.5), glVertex3d(0.2, -0.2, 0.5), glVertex3d(0.2, 0.2, 0.5), glVertex3d(-0.2, 0.2, 0.5);
  glEnd();
  vector3D s(0, 0, 0);
  bool visible = true;
  // (The identity projection looks down +z: smaller z is nearer.)
  gl.Proyecta(vector3D(0, 0, 0.9), s, visible, true);
  EXPECT_FALSE(visible);
  gl.Proyecta(vector3D(0, 0, -0.5), s, visible, true);
  EXPECT_TRUE(visible);
  gl.Proyecta(vector3D(0.5, 0, 0.9), s, visible, true);
  EXPECT_TRUE(visible);
  // Normalised mode: -1..1, z less a half in orthographic mode.
  gl.Proyecta(vector3D(0.5, 0, 0), s, visible, false);
  EXPECT_NEAR(s.x, 0.5, 1e-9);
  EXPECT_NEAR(s.z, 0.0, 1e-9);
}

TEST_F(ContextoGL, FogListsAndBitmapText) {
  TParamNiebla n;
  EXPECT_EQ(n.Modo, 2);
  EXPECT_EQ(n.Color, TColorIG::Gris_Oscuro());
  n.Fin = n.Inicio;  // nothing changes
  gl.Activa_Niebla(true, n);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  n.Fin = 5;
  gl.Activa_Niebla(true, n);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  n.Fin = n.Inicio;
  gl.Activa_Niebla(true, n);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  gl.Activa_Niebla(false, n);
  EXPECT_FALSE(glIsEnabled(GL_FOG));

  // Fog took the clear colour to its own.
  gl.Borra_Pantalla();
  EXPECT_EQ(Pixel(5, 5), TColorIG::Gris_Oscuro());
  gl.Asigna_Color_Fondo(kRojo);

  // A list recorded without running draws only when called.
  gl.Borra_Pantalla();
  TListaIG lista;
  gl.Inicia_Lista(lista, false);
  EXPECT_NE(lista.Numero, -1);
  gl.Inicia_2D();
  gl.Asigna_Color(kVerde);
  glBegin(GL_QUADS);
  glVertex2d(0, 0), glVertex2d(64, 0), glVertex2d(64, 48), glVertex2d(0, 48);
  glEnd();
  gl.Restaura_Matrices();
  gl.Acaba_Lista(lista);
  EXPECT_EQ(Pixel(5, 5).GetR(), 254);
  gl.Pinta_Lista(lista);
  EXPECT_EQ(Pixel(5, 5), Casi(kVerde));

  // Bitmap text: none when empty, in full screen or beyond the far plane;
  // none of these builds the glyph lists.
  gl.Borra_Pantalla();
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  glDeleteLists(GLuint(gl.Base_Fuente), IDCOpenGL::Num_Glifos);
  gl.Base_Fuente = -1;
  gl.Asigna_Color(kAzul);
  gl.Pinta_Texto_3D(vector3D(-0.5, 0, 0), "");
  gl.Pantalla_Completa = true;
  gl.Pinta_Texto_3D(vector3D(-0.5, 0, 0), "Pico");
  gl.Pantalla_Completa = false;
  gl.Pinta_Texto_3D(vector3D(-0.5, 0, 3), "Pico");
  EXPECT_EQ(gl.Base_Fuente, -1);
  gl.Lee_Pixels(imagen);
  int azules = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) azules += imagen.Get_Pixel(x, y) == Casi(kAzul);
  EXPECT_EQ(azules, 0);
  // UTF-8 text whose characters are in the Windows-1252 page: one glyph each.
  gl.Pinta_Texto_3D(vector3D(-0.75, 0, 0), "Pé");
  EXPECT_NE(gl.Base_Fuente, -1);
  gl.Lee_Pixels(imagen);
  int min_x = 64, max_x = -1;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      if (imagen.Get_Pixel(x, y) == Casi(kAzul)) min_x = std::min(min_x, x), max_x = std::max(max_x, x);
  EXPECT_EQ(min_x, 8);       // the text starts at the point (x = 8 of 64)
  EXPECT_EQ(max_x, 8 + 13);  // two boxes 6 wide, 8 apart
}

// A 24-bit picture whose quarters are red (top left), green (top right),
// blue (bottom left) and white.
void Cuartos(TDibIG& d, int w, int h) {
  ASSERT_TRUE(d.Crea(w, h, 24));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool arriba = y < h / 2, izq = x < w / 2;
      d.Pon_Pixel(x, h - 1 - y, arriba ? (izq ? kRojo : kVerde) : (izq ? kAzul : kBlanco));
    }
}

TEST_F(ContextoGL, TexturesByTheDirectAndTheScaledPath) {
  struct Caso {
    int w, h, limite;
    int tamanyo;
    double escala;
    bool pixeles;  // an 8-texel square is mostly border: its pixels are not checked
  };
  const Caso casos[] = {
      {256, 256, 1024, 256, 1.0, true},  // direct
      {300, 200, 1024, 512, 1.0, true},  // into a 512 square
      {2048, 1024, 1024, 1024, 0.5, true},
      {8, 8, 1024, 8, 1.0, false},  // never direct
      {64, 32, 1024, 64, 1.0, true},
  };
  // At 32 bits too (the screen's bits, what map textures ask for): a 24-bit
  // picture keeps its own layout on the way up.
  for (int bits : {24, 32})
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.w);
    SCOPED_TRACE(bits);
    gl.Limite_Textura = k.limite;
    TDibIG d;
    Cuartos(d, k.w, k.h);
    TTexturaIG t;
    DString error;
    ASSERT_TRUE(gl.Crea_Textura(d, nullptr, t, bits, error, 0)) << error.Texto();
    EXPECT_EQ(t.Bits, bits);
    EXPECT_EQ(t.Tamanyo, k.tamanyo);
    EXPECT_DOUBLE_EQ(t.Escala, k.escala);
    EXPECT_EQ(t.Tipo, 2);
    EXPECT_NE(t.Numero, 0u);
    EXPECT_GE(Gestor_Texturas.Busca(int32_t(t.Numero)), 0);
    // The picture on the whole window, its corners at the window's.
    gl.Borra_Pantalla();
    gl.Inicia_2D();
    const vector3D v[4] = {{0, 0, 0}, {64, 0, 0}, {64, 48, 0}, {0, 48, 0}};
    const vector2D m[4] = {{0, double(k.h)}, {double(k.w), double(k.h)}, {double(k.w), 0}, {0, 0}};
    gl.Pinta_Poligono_Textura(v, m, 4, t);
    gl.Restaura_Matrices();
    if (!k.pixeles) continue;
    // Modulated by the white current colour.
    EXPECT_EQ(Pixel(8, 6), Casi(kRojo));
    EXPECT_EQ(Pixel(56, 6), Casi(kVerde));
    EXPECT_EQ(Pixel(8, 42), Casi(kAzul));
    EXPECT_EQ(Pixel(56, 42), Casi(kBlanco));
  }
  // The scaled square outside the picture is dark grey.
  TDibIG d;
  Cuartos(d, 300, 200);
  TTexturaIG t;
  DString error;
  ASSERT_TRUE(gl.Crea_Textura(d, nullptr, t, 24, error, 0));
  gl.Borra_Pantalla();
  gl.Inicia_2D();
  gl.Activa_Textura(t);
  const vector3D a(0, 0, 0), b(64, 0, 0), c(64, 48, 0), e(0, 48, 0);
  const vector2D sa(0, 0), sb(1, 0), sc(1, 1), se(0, 1);
  const vector3D* v[4] = {&a, &b, &c, &e};
  const vector2D* st[4] = {&sa, &sb, &sc, &se};
  const float blanco[4][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  gl.Pinta_Quad_Colores(v, st, t, 0, blanco);
  gl.Desactiva_Textura(t);
  gl.Restaura_Matrices();
  EXPECT_EQ(Pixel(60, 4), TColorIG::Gris_Oscuro());
  EXPECT_EQ(Pixel(8, 44), kAzul);
}

TEST_F(ContextoGL, TextureCoordinatesManagerAndRelease) {
  TDibIG d;
  Cuartos(d, 256, 256);
  TTexturaIG t;
  DString error;
  ASSERT_TRUE(gl.Crea_Textura(d, nullptr, t, 24, error, 0));
  double s = 0, u = 0;
  EXPECT_TRUE(t.Coord_Textura(vector2D(256, 0), s, u));
  EXPECT_DOUBLE_EQ(s, 1.0);
  EXPECT_DOUBLE_EQ(u, 1.0);
  EXPECT_FALSE(t.Coord_Textura(vector2D(257, 0), s, u));  // one pixel right, clamped
  t.Clamp = false;
  EXPECT_TRUE(t.Coord_Textura(vector2D(257, 0), s, u));
  EXPECT_EQ(t.Memoria(), 256 * 256 * 3);

  TGestorTexuras g;
  TTexturaIG x;
  for (int n : {1, 2, 4}) g.Registra(&x, n);
  EXPECT_EQ(g.Numero_Libre(), 3);
  g.Quita(2);
  EXPECT_EQ(g.Busca(4), 1);

  // Releasing another context releases every texture of the process.
  TTexturaIG t2;
  ASSERT_TRUE(gl.Crea_Textura(d, nullptr, t2, 24, error, 0));
  EXPECT_EQ(Gestor_Texturas.Num_Texturas(), 2);
  {
    IDCOpenGL otro;
    TVentanaEGL v;
    Enlaza(otro, v, 16, 16);
  }
  EXPECT_EQ(Gestor_Texturas.Num_Texturas(), 0);
  EXPECT_FALSE(t.Es_Valida());
  EXPECT_EQ(t.Tamanyo, -1);
  EXPECT_EQ(t2.Numero, 0u);
}

TEST_F(ContextoGL, FailedSixteenBitUploadSwitchesToTwentyFourBits) {
  test::Temp_Dir dir;
  TConfig* anterior = config;
  auto cfg = test::Config_Nueva(dir.File("gps.ini"));
  config = cfg.get();
  GLint maximo = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximo);
  TDibIG grande;
  ASSERT_TRUE(grande.Crea(maximo + 16, 1, 16));
  TTexturaIG t;
  t.Genera_Nombre();
  EXPECT_EQ(t.CreateOpenGL(grande, 16, 0), uint32_t(GL_INVALID_VALUE));
  EXPECT_EQ(t.Bits, 16);
  EXPECT_TRUE(config->Usar_Texturas_24.Valor());
  TDibIG chica;
  ASSERT_TRUE(chica.Crea(16, 16, 16));
  EXPECT_EQ(t.CreateOpenGL(chica, 16, 0), 0u);
  EXPECT_EQ(t.Bits, 24);
  config = anterior;
}


// Line tokens of what the call draws, through OpenGL's feedback mode; the
// window positions of the vertices go into puntos.
int Segmentos(const std::function<void()>& dibuja, std::vector<vector2D>* puntos = nullptr) {
  std::vector<GLfloat> b(4096);
  glFeedbackBuffer(GLsizei(b.size()), GL_3D, b.data());
  glRenderMode(GL_FEEDBACK);
  dibuja();
  const int n = glRenderMode(GL_RENDER);
  int segmentos = 0;
  for (int i = 0; i < n;) {
    const int token = int(b[size_t(i)]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      ++segmentos;
      if (puntos) {
        if (token == GL_LINE_RESET_TOKEN || puntos->empty()) puntos->emplace_back(b[size_t(i) + 1], b[size_t(i) + 2]);
        puntos->emplace_back(b[size_t(i) + 4], b[size_t(i) + 5]);
      }
      i += 7;
    } else if (token == GL_POLYGON_TOKEN) {
      i += 2 + 3 * int(b[size_t(i) + 1]);
    } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      i += 4;
    } else {
      i += 1;
    }
  }
  return segmentos;
}

TEST_F(ContextoGL, PolygonsCirclesAndTimedLines) {
  gl.Borra_Pantalla();
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  // Outlines take the current colour, not the given ones.
  const vector3D q[4] = {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}};
  const TColorIG rojos[4] = {kAzul, kAzul, kAzul, kAzul};
  gl.Asigna_Color(kVerde);
  gl.Pinta_Poligono(q, 4, rojos, 3);
  gl.Lee_Pixels(imagen);
  int verdes = 0, azules = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const TColorIG c = imagen.Get_Pixel(x, y);
      verdes += c.GetG() > 200 && c.GetR() < 10;
      azules += c.GetB() > 200;
    }
  EXPECT_GT(verdes, 60);
  EXPECT_EQ(azules, 0);
  gl.Pinta_Poligono(q, 4, rojos, 0);
  EXPECT_EQ(Pixel(32, 24).GetB(), 254);

  EXPECT_EQ(Segmentos([&] { gl.Pinta_Circulo(vector3D(0, 0, 0), 0.5, 4); }), 16);
  EXPECT_EQ(Segmentos([&] { gl.Pinta_Circulo(vector3D(0, 0, 0), 0.5, 40); }), 40);

  // A timed line: x = time / 10 from -0.5 at t = -5 to 0.5 at t = 5.
  VectorI<vector3Dex> linea;
  for (int t = -5; t <= 5; ++t) linea.Inserta(new vector3Dex(vector3D(t / 10.0, 0, 0), kBlanco, t));
  EXPECT_EQ(Segmentos([&] { gl.Pinta_Polilinea_Tiempo(linea, 6, 9); }), 0);
  std::vector<vector2D> p;
  // -2.5 (interpolated), -2, -1, 0, 1 and 1.5 (interpolated).
  EXPECT_EQ(Segmentos([&] { gl.Pinta_Polilinea_Tiempo(linea, -2.5, 1.5); }, &p), 5);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_NEAR(p.front().x, (-0.25 + 1) * 32, 1e-3);  // starts at the point of t0
  EXPECT_NEAR(p[1].x, (-0.2 + 1) * 32, 1e-3);
  EXPECT_NEAR(p.back().x, (0.15 + 1) * 32, 1e-3);    // ends at the point of t1
  vector3Dex x;
  linea.Elem(linea.Primer_Indice() + 1).Tiempo = -5;
  EXPECT_FALSE(Interpola_Punto_Tiempo(linea, linea.Primer_Indice(), -5, x));
  EXPECT_TRUE(Interpola_Punto_Tiempo(linea, linea.Primer_Indice() + 1, -3.5, x));
  EXPECT_NEAR(x.x, -0.4 + 0.1 * 0.75, 1e-12);  // three quarters of the way from t = -5 to t = -3
  EXPECT_EQ(x.Color.valor >> 24, 0u);
}

TEST_F(ContextoGL, CylinderSeenSideOnIsBrighterTowardsTheLight) {
  gl.Asigna_Color_Fondo(kBlanco);
  gl.Borra_Pantalla();
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  gl.Luz.Ambiente = 0.5;
  gl.Luz.Maximo = 0.5;
  gl.Luz.Direccion = vector3D(1, 0, 0);
  const TColorIG gris = TColorIG::TColorIG_RGB(200, 200, 200);
  gl.Pinta_Cilindro(vector3D(0, -0.8, 0), vector3D(0, 0.8, 0), 0.5, 0.5, gris, 0, nullptr);
  // The light direction comes back as it was.
  EXPECT_EQ(gl.Luz.Direccion.x, 1);
  EXPECT_EQ(gl.Luz.Direccion.z, 0);
  auto f = [&](double angulo) {
    TColorIG c = gris;
    Luz_Normal(gl.Luz, c, vector3D(std::cos(angulo), 0, std::sin(angulo)), false);
    return c.GetR();
  };
  const double kPi = 3.14159265358979323846;
  // At x = ±0.45 of the radius 0.5 the surface turns 26 degrees from the
  // side: between the normals of the sectors at 0 and 45 degrees.
  const int luz = Pixel(46, 24).GetR(), sombra = Pixel(17, 24).GetR();
  EXPECT_GE(luz, f(kPi / 4) - 2);
  EXPECT_LE(luz, f(0) + 1);
  EXPECT_GE(sombra, f(kPi) - 1);
  EXPECT_LE(sombra, f(3 * kPi / 4) + 2);
  EXPECT_GT(double(luz) / sombra, 2.0);
  // A cone meets at its top: nothing of it is drawn above the tip.
  gl.Borra_Pantalla();
  gl.Pinta_Cilindro(vector3D(0, -0.8, 0), vector3D(0, 0.2, 0), 0.5, 0, gris, 0, nullptr);
  EXPECT_EQ(Pixel(32, 15), Casi(kBlanco));  // above y = 0.2
  EXPECT_NE(Pixel(32, 30), kBlanco);
}

TEST_F(ContextoGL, AxesWriteTheirLabelsInBlack) {
  gl.Borra_Pantalla();
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  gl.Asigna_Color(kVerde);
  gl.Pinta_Ejes(vector3D(-0.5, -0.5, 0), 0.9);
  GLfloat c[4];
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_EQ(c[0] + c[1] + c[2], 0);
  // The X label: a box from window x = 45, just above y = 24 + ...
  gl.Lee_Pixels(imagen);
  int negros = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) negros += imagen.Get_Pixel(x, y) == TColorIG::Negro();
  EXPECT_GE(negros, 3 * 26);  // three boxes of 26 pixels each
}

// The camera over UTM 31, looking at a point in the zone.
class Camara : public ContextoGL {
 protected:
  void SetUp() override {
    ContextoGL::SetUp();
    if (IsSkipped()) return;
    test::Carga_Datums();
    utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    utm.Asigna_Zona(TZonaUTM(31, 'T'));
  }
  TProyeccion utm;
};

TEST(IdcCamara, InitialViewDistanceAndTurns) {
  test::Carga_Datums();
  IDC_3D_Coords c;
  EXPECT_DOUBLE_EQ(c.Inclinacion, -3.14159265358979323846 / 4);
  EXPECT_EQ(c.Rumbo, 0);
  EXPECT_FALSE(c.Perspectiva);
  EXPECT_EQ(c.Escala, 0.05);
  c.Alabeo = 0.3;
  c.Fija_Distancia(0.5);
  EXPECT_EQ(c.Alabeo, 0.3);
  c.Fija_Distancia(2);
  EXPECT_EQ(c.Alabeo, 0);
  // No journey, distance not fixed: the camera looks along the angle, the
  // short way round.
  const double g = 3.14159265358979323846 / 180;
  IDC_3D_Coords d;
  d.Rumbo = 350 * g;
  d.Gira_Hacia(10 * g);
  EXPECT_NEAR(d.Rumbo, 370 * g, 1e-12);
  // Distance fixed: only with follow heading, by the angle's change.
  d.Fija_Distancia(50);
  d.Gira_Hacia(20 * g);
  EXPECT_NEAR(d.Rumbo, 370 * g, 1e-12);
  d.Sigue_Rumbo = true;
  d.Gira_Hacia(25 * g);
  EXPECT_NEAR(d.Rumbo, 375 * g, 1e-12);
}

TEST(IdcCamara, JourneysOfSevenSeconds) {
  test::Carga_Datums();
  IDC_3D_Coords c;
  double ahora = 1000;
  c.Reloj = [&ahora] { return ahora; };
  c.Objetivo = TPuntoCoord(2.0, 41.0);
  const TPuntoCoord destino(2.1, 41.0);
  // To the same point: only the distance.
  c.Inicia_Viaje(c.Objetivo, 300);
  EXPECT_FALSE(c.Viajando);
  EXPECT_EQ(c.Distancia, 300);
  c.Distancia = 100;
  c.Inicia_Viaje(destino, 500);
  ASSERT_TRUE(c.Viajando);
  const double d = TPuntoCoord(2.0, 41.0).Distancia(destino, 1);
  EXPECT_NEAR(c.Aceleracion, 4 * d / 49, 1e-9);
  // The camera 100 m from the target: turns leave the heading alone.
  ahora += 1;
  c.Gira_Hacia(1.0);
  EXPECT_EQ(c.Rumbo, 0);
  // One step of 3 s in the first half: the speed first, then the step at
  // that speed.
  ahora = 1003;
  c.Avanza_Hacia(destino);
  EXPECT_NEAR(c.Velocidad, c.Aceleracion * 3, 1e-9);
  // (The step is taken in UTM, the distance measured on the ellipsoid.)
  EXPECT_NEAR(TPuntoCoord(2.0, 41.0).Distancia(c.Objetivo, 1), c.Aceleracion * 3 * 3, 0.005 * c.Aceleracion * 9);
  EXPECT_TRUE(c.Viajando);
  ahora = 1008;
  c.Avanza_Hacia(destino);
  EXPECT_FALSE(c.Viajando);
  EXPECT_EQ(c.Objetivo.Longitud, destino.Longitud);
  EXPECT_EQ(c.Distancia, 500);
  EXPECT_TRUE(c.Distancia_Fija);
}

TEST_F(Camara, ARedQuadAtTheTargetCoversTheCentre) {
  IDC_3D_Coords c;
  TVentanaEGL v;
  Enlaza(c, v, 64, 48);
  c.Proyeccion_Vista = &utm;
  c.Proyeccion_Modelo = &utm;
  c.Ancho_Ventana = 64;
  c.Alto_Ventana = 48;
  c.Objetivo = TPuntoCoord(2.1, 41.5, 0);
  c.Asigna_Color_Fondo(kBlanco);
  c.Vista_Inicial();
  ASSERT_TRUE(c.Actualiza());
  c.Borra_Pantalla();
  vector3D p(0, 0, 0);
  ASSERT_TRUE(c.Coord_a_3D(c.Objetivo, p));
  const vector3D q[4] = {p + vector3D(-100, -100, 0), p + vector3D(100, -100, 0), p + vector3D(100, 100, 0),
                         p + vector3D(-100, 100, 0)};
  const TColorIG rojo[4] = {kRojo, kRojo, kRojo, kRojo};
  c.Pinta_Poligono(q, 4, rojo, 0);
  TDibIG img;
  c.Lee_Pixels(img);
  EXPECT_EQ(img.Get_Pixel(32, 24).GetR(), 254);
  EXPECT_EQ(img.Get_Pixel(32, 24).GetG(), 0);
  EXPECT_EQ(img.Get_Pixel(1, 1), Casi(kBlanco));
  // The target projects to the window's centre.
  vector3D w(0, 0, 0);
  bool visible = false;
  c.Coord_a_Ventana(c.Objetivo, w, visible, true);
  EXPECT_NEAR(w.x, 32, 0.01);  // OpenGL keeps its matrices in single precision
  EXPECT_NEAR(w.y, 24, 0.01);
  // The light comes from the configured sun: azimuth -90 degrees, 45 up.
  EXPECT_NEAR(c.Luz.Direccion.x, 0, 1e-12);
  EXPECT_NEAR(c.Luz.Direccion.y, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(c.Luz.Direccion.z, std::sqrt(0.5), 1e-12);
}
// Left half red, right half green: the texture's s tells the halves apart.
void Mitades(TDibIG& d) {
  ASSERT_TRUE(d.Crea(64, 64, 24));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) d.Pon_Pixel(x, y, x < 32 ? kRojo : kVerde);
}

class Formas : public ContextoGL {
 protected:
  // The pixel of a normalised point under identity matrices.
  TColorIG En(double x, double y) {
    gl.Lee_Pixels(imagen);
    return imagen.Get_Pixel(int((x + 1) * 32), imagen.Alto() - 1 - int((1 - y) * 24));
  }
};

TEST_F(Formas, TexturedEllipsoidTakesItsAzimuthAndElevationRanges) {
  TDibIG d;
  Mitades(d);
  TTexturaIG t;
  DString error;
  ASSERT_TRUE(gl.Crea_Textura(d, nullptr, t, 24, error, 0)) << error.Texto();
  gl.Asigna_Color_Fondo(kAzul);
  struct Caso {
    const char* nombre;
    bool con_rangos;
    double x, y;  // normalised window point
    TColorIG esperado;
  };
  // Whole ellipsoid (a 0.8, b 0.4): s runs with the azimuth from -pi, so
  // below the centre (azimuth < 0) is the red half, above it the green one.
  // With azimuth 0..pi and elevation 0..pi/2 only the upper half is drawn, s
  // = azimuth / pi: red on the right (azimuth < pi/2), green on the left.
  const Caso casos[] = {
      {"whole, above", false, 0.1, 0.2, kVerde},
      {"whole, below", false, 0.1, -0.2, kRojo},
      {"whole, beyond b", false, 0.1, 0.6, Casi(kAzul)},
      {"whole, within a", false, 0.7, 0.1, kVerde},
      {"ranges, upper right", true, 0.4, 0.2, kRojo},
      {"ranges, upper left", true, -0.4, 0.2, kVerde},
      {"ranges, lower half", true, 0.4, -0.2, Casi(kAzul)},
  };
  const double rangos[4] = {0, 3.14159265358979323846, 3.14159265358979323846 / 2, 0};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    gl.Borra_Pantalla();
    gl.Asigna_Matrices(TMatriz4(), TMatriz4());
    gl.Pinta_Esfera_Textura(vector3D(0, 0, 0), 0.8, 0.4, 0.4, kBlanco, 0, &t, false, 8,
                            k.con_rangos ? rangos : nullptr);
    EXPECT_EQ(En(k.x, k.y), k.esperado);
  }
  // Untextured and lit from the light's side: the facing side is the brighter.
  gl.Luz.Direccion = vector3D(1, 0, 0);
  gl.Borra_Pantalla();
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  gl.Pinta_Esfera_Textura(vector3D(0, 0, 0), 0.8, 0.8, 0.8, kBlanco, 0, nullptr, true, 8, nullptr);
  const TColorIG luz = En(0.6, 0), sombra = En(-0.6, 0);
  EXPECT_GT(luz.GetR(), sombra.GetR() + 40);
  EXPECT_EQ(luz.GetR(), luz.GetB());
}

TEST_F(Formas, RingFadesFromItsInnerToItsOuterColour) {
  gl.Asigna_Color_Fondo(kBlanco);
  gl.Borra_Pantalla();
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  // 64 sectors: each one thin enough for the fade to follow the radius.
  gl.Pinta_Anillo(vector3D(0, 0, 0), 0.4, 0.8, kRojo, kAzul, 64);
  struct Caso {
    double r;
    bool dentro;
  };
  for (const Caso& k : {Caso{0.1, false}, Caso{0.45, true}, Caso{0.6, true}, Caso{0.75, true}, Caso{0.9, false}}) {
    SCOPED_TRACE(k.r);
    const TColorIG c = En(0, k.r);
    if (!k.dentro) {
      EXPECT_EQ(c, Casi(kBlanco));
      continue;
    }
    const double f = (k.r - 0.4) / 0.4;  // 0 inside, 1 outside
    EXPECT_NEAR(c.GetR(), 255 * (1 - f), 16);
    EXPECT_NEAR(c.GetB(), 255 * f, 16);
    EXPECT_EQ(c.GetG(), 0);
  }
  // Below 16 sectors the ring still has 16: on the diagonal at 0.7 a ring of
  // 4 sectors (a square one) leaves a gap that 16 sectors cover.
  gl.Borra_Pantalla();
  gl.Pinta_Anillo(vector3D(0, 0, 0), 0.6, 0.8, kRojo, kRojo, 4);
  EXPECT_EQ(En(0.7 * 0.7071, 0.7 * 0.7071), Casi(kRojo));
}

constexpr double kPiGl = 3.14159265358979323846;

// Space mode: the view projection is earth-centred and the camera orbits the
// globe.
class Espacio : public Camara {
 protected:
  void SetUp() override {
    Camara::SetUp();
    if (IsSkipped()) return;
    anterior = config;
    cfg = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg.get();
    ASSERT_TRUE(ecef.Asigna_Tipo(23));
  }
  void TearDown() override { config = anterior; }
  test::Temp_Dir dir;
  TConfig* anterior = nullptr;
  std::unique_ptr<TConfig> cfg;
  TProyeccion ecef;
};

TEST_F(Espacio, TheCameraOrbitsWhereTheFlatViewPutsIt) {
  // The same camera over UTM and, in space mode, over the globe: on the
  // zone's central meridian both put it at the same place within the
  // flattening of 1 km and UTM's scale (under a metre). Off it the flat
  // view's heading is from grid north: the two differ by the meridian
  // convergence, (2.1 - 3) x sin 41.5 degrees.
  struct Caso {
    double longitud, inclinacion, rumbo;
    double convergencia;  // degrees
  };
  const Caso casos[] = {{3, -45, 0, 0}, {3, -45, 30, 0}, {3, -20, 200, 0}, {3, -90, 0, 0},
                        {2.1, -45, 30, -0.9 * 0.66262}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.rumbo);
    IDC_3D_Coords plano, globo;
    for (IDC_3D_Coords* c : {&plano, &globo}) {
      c->Objetivo = TPuntoCoord(k.longitud, 41.5, 300);
      c->Inclinacion = k.inclinacion * kPiGl / 180;
      c->Rumbo = k.rumbo * kPiGl / 180;
    }
    config->Space_3D_Enabled.Set_Valor(false);
    plano.Proyeccion_Vista = plano.Proyeccion_Modelo = &utm;
    TPuntoCoord a, b;
    plano.Rumbo -= k.convergencia * kPiGl / 180;
    ASSERT_TRUE(plano.Calcula_Camara(a, 1000));
    config->Space_3D_Enabled.Set_Valor(true);
    globo.Proyeccion_Vista = &ecef;
    globo.Proyeccion_Modelo = &utm;
    ASSERT_TRUE(globo.Calcula_Camara(b, 1000));
    vector3D pa(0, 0, 0), pb(0, 0, 0), po(0, 0, 0);
    ASSERT_TRUE(ecef.Grados_a_Proyeccion(a, pa, -1));
    ASSERT_TRUE(ecef.Grados_a_Proyeccion(b, pb, -1));
    ASSERT_TRUE(ecef.Grados_a_Proyeccion(globo.Objetivo, po, -1));
    EXPECT_NEAR((pb - po).Modulo(), 1000, 1e-4);
    EXPECT_LT((pa - pb).Modulo(), 1.0);
    EXPECT_NEAR(a.Altitud, b.Altitud, 0.2);
  }
}

TEST_F(Espacio, ALocalQuadAtTheTargetCoversTheCentre) {
  config->Space_3D_Enabled.Set_Valor(true);
  IDC_3D_Coords c;
  TVentanaEGL v;
  Enlaza(c, v, 64, 48);
  c.Proyeccion_Vista = &ecef;
  c.Proyeccion_Modelo = &utm;
  c.Ancho_Ventana = 64;
  c.Alto_Ventana = 48;
  c.Objetivo = TPuntoCoord(2.1, 41.5, 0);
  c.Asigna_Color_Fondo(kBlanco);
  c.Vista_Inicial();
  ASSERT_TRUE(c.Actualiza());
  c.Borra_Pantalla();
  // The target projects to the window's centre.
  vector3D w(0, 0, 0);
  bool visible = false;
  c.Coord_a_Ventana(c.Objetivo, w, visible, true);
  EXPECT_NEAR(w.x, 32, 0.05);
  EXPECT_NEAR(w.y, 24, 0.05);
  // A quad of 100 m around the target in its local east-north-up axes: the
  // origin becomes the target and is handed back as (0, 0, 0).
  vector3D p(0, 0, 0);
  ASSERT_TRUE(c.Coord_a_3D(c.Objetivo, p));
  c.Inicia_Ejes_Locales(p);
  EXPECT_EQ(p.x, 0);
  const vector3D q[4] = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
  const TColorIG rojo[4] = {kRojo, kRojo, kRojo, kRojo};
  c.Pinta_Poligono(q, 4, rojo, 0);
  // A point 150 m east of the target lies off the quad, to the window's right
  // with the heading 0 (north up).
  c.Acaba_Ejes_Locales();
  TDibIG img;
  c.Lee_Pixels(img);
  EXPECT_EQ(img.Get_Pixel(32, 24).GetR(), 254);
  EXPECT_EQ(img.Get_Pixel(32, 24).GetG(), 0);
  EXPECT_EQ(img.Get_Pixel(1, 1), Casi(kBlanco));
  TPuntoCoord este = c.Objetivo;
  este.Longitud += 100.0 / (111320.0 * std::cos(41.5 * kPiGl / 180));  // 100 m east
  vector3D we(0, 0, 0);
  c.Coord_a_Ventana(este, we, visible, true);
  EXPECT_GT(we.x, 32.5);
  EXPECT_NEAR(we.y, 24, 0.5);
}

// An EGL binding whose glyphs fail once armed.
class EnlaceGlifoFallido : public TEnlaceEGL {
 public:
  bool armado = false;
  bool Glifo(int codigo, TGlifoGL& g) override {
    if (armado) throw 1;
    return TEnlaceEGL::Glifo(codigo, g);
  }
};

TEST(IdcOpenGL, TextExceptionsAreWarnedTheFirstThreeTimes) {
  if (!TEnlaceEGL::Disponible()) GTEST_SKIP() << "no surfaceless EGL";
  std::vector<std::pair<int, int>> avisos;
  std::string texto;
  TReceptorAvisos anterior = Pon_Receptor_Avisos([&](int codigo, const char* t, int tipo) {
    avisos.emplace_back(codigo, tipo);
    texto = t;
  });
  avisos::Reinicia_Repeticiones();
  IDCOpenGL gl;
  auto enlace = std::make_unique<EnlaceGlifoFallido>();
  EnlaceGlifoFallido* e = enlace.get();
  gl.Pon_Enlace(std::move(enlace));
  TVentanaEGL v{64, 48};
  int bits = 0;
  DString error;
  ASSERT_TRUE(gl.SetWindow(&v, bits, kBlanco, TRectIG(0, 0, 64, 48), 1024, error)) << error.Texto();
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  e->armado = true;
  for (int i = 0; i < 5; ++i) {
    gl.Base_Fuente = -1;  // the glyphs are made again, and fail
    gl.Pinta_Texto_3D(vector3D(0, 0, 0), "A");
    avisos::Reinicia_Repeticiones();
  }
  Pon_Receptor_Avisos(anterior);
  ASSERT_EQ(avisos.size(), 3u);
  EXPECT_EQ(avisos[0], std::make_pair(20001, 1));
  EXPECT_EQ(texto, "catch(...) en IDCOpenGL::Pinta_Texto_3D ");
}

}  // namespace

// The rays unprojected from the window, the ones the ground search and the
// picking follow: from the near to the far depth a ray descends exactly when
// it points below the horizon, whatever the camera's altitude. In
// perspective the view looks down by the pitch (a positive pitch looks down,
// as the frame's camera turns it); the initial orthographic view looks down
// by minus the pitch. The elevation of a window row is the camera's plus the
// row's angle in the 60-degree field of a square window.
class Rayos : public Camara {
 protected:
  void SetUp() override {
    Camara::SetUp();
    if (IsSkipped()) return;
    anterior = config;
    cfg = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg.get();
    config->Proporcion_Z.Set_Valor(1.0);
    config->Space_3D_Enabled.Set_Valor(false);
    Enlaza(c, v, 64, 64);
    c.Proyeccion_Vista = c.Proyeccion_Modelo = &utm;
    c.Ancho_Ventana = c.Alto_Ventana = 64;
  }
  void TearDown() override { config = anterior; }
  test::Temp_Dir dir;
  TConfig* anterior = nullptr;
  std::unique_ptr<TConfig> cfg;
  IDC_3D_Coords c;
  TVentanaEGL v;
};

TEST_F(Rayos, ARayDescendsExactlyWhenItPointsBelowTheHorizon) {
  const double g = kPiGl / 180;
  const double inclinaciones[] = {-89, -45, -5, 0, 30};
  const double altitudes[] = {10, 1000, 20000};
  const double filas[] = {6.4, 32, 57.6};  // window rows, from the top
  int bajan = 0, suben = 0;
  for (const bool perspectiva : {true, false}) {
    for (double inclinacion : inclinaciones) {
      // The orthographic view turns no further up than level.
      if (!perspectiva && inclinacion > 0) continue;
      for (double altitud : altitudes) {
        SCOPED_TRACE(testing::Message() << (perspectiva ? "perspective" : "orthographic") << " pitch "
                                        << inclinacion << " altitude " << altitud);
        c.Vista_Inicial();
        if (perspectiva) c.Modo_Perspectiva();
        c.Objetivo = TPuntoCoord(2.1, 41.5, float(altitud));
        c.Distancia = 0;
        c.Inclinacion = inclinacion * g;
        c.Rumbo = 0.3;
        ASSERT_TRUE(c.Actualiza());
        EXPECT_NEAR(c.Altitud_Camara(), altitud, 1e-3);
        for (double fila : filas) {
          SCOPED_TRACE(fila);
          const double de_fila = perspectiva ? std::atan((1 - 2 * fila / 64) * std::tan(30 * g)) : 0;
          double elevacion = (perspectiva ? -inclinacion * g : inclinacion * g) + de_fila;
          // Past the zenith the ray comes down the other side.
          if (elevacion > kPiGl / 2) elevacion = kPiGl - elevacion;
          vector3D cerca, lejos;
          ASSERT_TRUE(c.Desproyecta(vector3D(32, fila, 0), cerca, true));
          ASSERT_TRUE(c.Desproyecta(vector3D(32, fila, 1), lejos, true));
          const vector3D d = lejos - cerca;
          const double angulo = std::atan2(d.z, std::hypot(d.x, d.y));
          // A level ray is neither: only clear directions are judged.
          if (std::fabs(elevacion) < 0.5 * g) continue;
          EXPECT_EQ(d.z < 0, elevacion < 0) << "ray elevation " << angulo / g << ", expected " << elevacion / g;
          EXPECT_NEAR(angulo, elevacion, 0.05 * g);
          (d.z < 0 ? bajan : suben) += 1;
        }
      }
    }
  }
  // Both kinds were met.
  EXPECT_GT(bajan, 20);
  EXPECT_GT(suben, 10);
}
