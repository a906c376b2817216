// The OpenGL drawing context on the Qt widget: glyphs from the application
// font, the failure before the widget has a context, and a frame drawn in
// paintGL (cleared, a quad, a texture, bitmap text, the depth test) whose
// pixels are read back by the context and seen in the widget's picture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <memory>

#include "Dib_ig.h"
#include "Idc_opengl.h"
#include "Texturas_gl.h"
#include "Unit_frame_gl.h"

namespace {

bool Con_Pantalla() { return QGuiApplication::platformName() == "xcb"; }

int Bits_Puestos(const TGlifoGL& g) {
  int n = 0;
  for (uint8_t b : g.bits)
    for (int i = 0; i < 8; ++i) n += (b >> i) & 1;
  return n;
}

TEST(EnlaceQt, GlyphsComeFromTheApplicationFont) {
  TEnlaceQt e;
  TGlifoGL a, espacio, e_agudo, nada;
  ASSERT_TRUE(e.Glifo('A', a));
  ASSERT_TRUE(e.Glifo(' ', espacio));
  ASSERT_TRUE(e.Glifo(0xE9, e_agudo));  // 'é' in Windows-1252
  ASSERT_TRUE(e.Glifo(0, nada));
  for (const TGlifoGL* g : {&a, &espacio, &e_agudo}) {
    EXPECT_GT(g->alto, 5);
    EXPECT_GT(g->avance, 0);
    EXPECT_EQ(g->bits.size(), size_t((g->ancho + 7) / 8 * g->alto));
  }
  EXPECT_GT(Bits_Puestos(a), 10);
  EXPECT_EQ(Bits_Puestos(espacio), 0);
  EXPECT_GT(Bits_Puestos(e_agudo), 10);
  EXPECT_EQ(nada.avance, 0);
  // Rows go bottom-up: the accent puts bits in the glyph's upper rows, above
  // the cap height where 'A' has none.
  auto fila_mas_alta = [](const TGlifoGL& g) {
    const int bytes = (g.ancho + 7) / 8;
    for (int f = g.alto - 1; f >= 0; --f)
      for (int x = 0; x < bytes; ++x)
        if (g.bits[size_t(f * bytes + x)]) return f;
    return -1;
  };
  EXPECT_GE(fila_mas_alta(e_agudo), fila_mas_alta(a) - 1);
  EXPECT_GT(fila_mas_alta(a), int(a.origen_y));
}

// A widget with a drawing context bound once Qt has made its context.
class FrameGL : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Con_Pantalla()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    frame = std::make_unique<TFrame_GL>();
    frame->resize(96, 64);
    frame->Al_Iniciar = [this] {
      gl.Pon_Enlace(std::make_unique<TEnlaceQt>());
      int bits = 0;
      iniciado = gl.SetWindow(frame.get(), bits, TColorIG::Rojo(),
                              TRectIG(0, 0, frame->width(), frame->height()), 1024, error);
      bits_color = bits;
      error_gl = glGetError();
    };
    frame->Al_Redimensionar = [this](int w, int h) {
      if (iniciado) gl.Redimensiona(w, h);
    };
    frame->Al_Pintar = [this] {
      if (iniciado && pinta) pinta();
    };
  }
  void TearDown() override {
    gl.Libera_Contexto();
    frame.reset();
  }
  // Shows the widget and waits until Qt made its context and drew once.
  void Muestra() {
    frame->show();
    QElapsedTimer t;
    t.start();
    while (!frame->isValid() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(frame->isValid());
    ASSERT_TRUE(iniciado) << error.Texto();
  }
  static TColorIG Pixel(TDibIG& d, int x, int y) { return d.Get_Pixel(x, d.Alto() - 1 - y); }

  std::unique_ptr<TFrame_GL> frame;
  IDCOpenGL gl;
  bool iniciado = false;
  int bits_color = 0;
  GLenum error_gl = GL_NO_ERROR;
  DString error;
  std::function<void()> pinta;
};

TEST_F(FrameGL, BeforeTheWidgetIsShownThereIsNoContext) {
  gl.Pon_Enlace(std::make_unique<TEnlaceQt>());
  int bits = 0;
  DString e;
  EXPECT_FALSE(gl.SetWindow(frame.get(), bits, TColorIG::Rojo(), TRectIG(0, 0, 96, 64), 1024, e));
  EXPECT_STREQ(e.Texto(), "Error in wglCreateContext, err= 1400 bits= 32");
  EXPECT_FALSE(gl.Hay_Contexto());
  // Once shown, the widget's context is bound.
  Muestra();
  EXPECT_TRUE(gl.Hay_Contexto());
  EXPECT_EQ(bits_color, 32);
  // Compatibility profile: the fixed-function calls the context makes work.
  frame->makeCurrent();
  GLint bits_profundidad = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits_profundidad);
  EXPECT_GE(bits_profundidad, 24);
  EXPECT_EQ(error_gl, GLenum(GL_NO_ERROR));
}

TEST_F(FrameGL, AFrameDrawnInPaintIsReadBackAndShown) {
  Muestra();
  TDibIG leido;
  TDibIG azul;
  ASSERT_TRUE(azul.Crea(32, 32, 24));
  azul.Rellena_Color(TColorIG::Azul());
  TTexturaIG textura;
  bool textura_creada = false, presentado = false, delante = false, detras = true;
  GLenum errores = GL_NO_ERROR;
  pinta = [&] {
    gl.Borra_Pantalla();
    gl.Asigna_Matrices(TMatriz4(), TMatriz4());
    // Left half green at depth 0, in normalised coordinates.
    gl.Asigna_Color(TColorIG::Verde());
    glBegin(GL_QUADS);
    glVertex3d(-1, -1, 0), glVertex3d(0, -1, 0), glVertex3d(0, 1, 0), glVertex3d(-1, 1, 0);
    glEnd();
    // Right half textured blue.
    DString e;
    textura_creada = gl.Crea_Textura(azul, nullptr, textura, 24, e, 0);
    gl.Inicia_2D();
    const vector3D v[4] = {{48, 0, 0}, {96, 0, 0}, {96, 64, 0}, {48, 64, 0}};
    const vector2D m[4] = {{0, 32}, {32, 32}, {32, 0}, {0, 0}};
    gl.Asigna_Color(TColorIG::Blanco());
    gl.Pinta_Poligono_Textura(v, m, 4, textura);
    gl.Restaura_Matrices();
    // The depth test through the widget's framebuffer object.
    vector3D s(0, 0, 0);
    gl.Proyecta(vector3D(-0.5, 0, -0.5), s, delante, false);
    gl.Proyecta(vector3D(-0.5, 0, 0.5), s, detras, false);
    // Bitmap text in black over the green half, near its top.
    gl.Asigna_Color(TColorIG::Negro());
    gl.Pinta_Texto_3D(vector3D(-0.9, 0.5, -0.2), "AB");
    gl.Lee_Pixels(leido);
    presentado = gl.Intercambia_Buffers();
    errores = glGetError();
  };
  const QImage visto = frame->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(textura_creada);
  EXPECT_TRUE(presentado);
  EXPECT_EQ(errores, GLenum(GL_NO_ERROR));
  EXPECT_TRUE(delante);
  EXPECT_FALSE(detras);
  // Read back by the drawing context.
  ASSERT_EQ(leido.Ancho(), 96);
  ASSERT_EQ(leido.Alto(), 64);
  EXPECT_EQ(Pixel(leido, 10, 60), TColorIG::TColorIG_RGB(0, 254, 0));
  EXPECT_EQ(Pixel(leido, 80, 40), TColorIG::TColorIG_RGB(0, 0, 254));  // modulated by white / 256
  // The texture's number is the one OpenGL gave it in Qt's context.
  EXPECT_GE(Gestor_Texturas.Busca(int32_t(textura.Numero)), 0);
  // Some pixels of the text are black, all of them within the green half.
  int negros = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x)
      if (Pixel(leido, x, y) == TColorIG::Negro()) {
        ++negros;
        EXPECT_LT(x, 48);
        EXPECT_LT(y, 32);
      }
  EXPECT_GT(negros, 10);
  // What Qt shows is the same picture.
  ASSERT_EQ(visto.width(), 96);
  EXPECT_EQ(visto.pixel(10, 60), qRgb(0, 254, 0));
  EXPECT_EQ(visto.pixel(80, 40), qRgb(0, 0, 254));
  // Releasing the context releases the texture, the widget stays usable.
  gl.Libera_Contexto();
  EXPECT_EQ(textura.Numero, 0u);
  EXPECT_FALSE(gl.Hay_Contexto());
}

}  // namespace
