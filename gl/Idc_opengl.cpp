/*
 * Ties an OpenGL rendering context to a window and wraps the fixed-function calls that drawing
 * needs. SetWindow drops any earlier context, then takes device, pixel format, context, viewport
 * and glyph lists in that order; Libera_Contexto undoes it and also runs on destruction.
 * Rect_Ventana supplies the size for the viewport, aspect ratio and y flips, so it must follow the
 * window. Most methods act on whichever context is current and change global OpenGL state, and
 * many leave GL_MODELVIEW as the selected matrix, which others count on.
 */
#include "Idc_opengl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <atomic>
#include <mutex>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Avisos.h"
#include "Dib_ig.h"
#include "Enlace_gl.h"
#include "Plat_text.h"
#include "Registra.h"
#include "Texturas_gl.h"

namespace {

void Anota_Registro(const char* texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto);
}

// Glyph creation failures are logged once per run; exceptions of the bitmap
// text only the first three times.
std::atomic<bool> fuente_fallida_anotada{false};
std::atomic<int> excepciones_texto{0};

}  // namespace

// ---------------------------------------------------------------------------
TListaIG::~TListaIG() {
  // Display lists belong to a context, so the one that created this list must be current when the
  // object dies. A list never recorded makes no OpenGL call.
  if (Numero != -1) glDeleteLists(GLuint(Numero), 1);
}

void TListaIG::Crea() {
  if (Numero == -1) Numero = int32_t(glGenLists(1));
}

// ---------------------------------------------------------------------------
IDCOpenGL::IDCOpenGL() = default;

IDCOpenGL::~IDCOpenGL() { Libera_Contexto(); }

void IDCOpenGL::Pon_Enlace(std::unique_ptr<TEnlaceVentanaGL> enlace) {
  // The old binding must still exist here, because freeing the textures needs its context.
  Libera_Contexto();
  enlace_ = std::move(enlace);
}

bool IDCOpenGL::Hay_Contexto() const { return enlace_ && enlace_->Hay_Contexto(); }

// Textures go first, with the context made current, since OpenGL deletes from the current one. The
// two separate try blocks let the binding be released even if freeing the textures throws.
void IDCOpenGL::Libera_Contexto() {
  try {
    if (Hay_Contexto()) enlace_->Activa();
    Gestor_Texturas.Libera_Todas();
  } catch (...) {
  }
  try {
    if (enlace_) enlace_->Libera();
  } catch (...) {
  }
  // The glyph lists belonged to the old context; -1 makes the next text or SetWindow build them
  // anew.
  Base_Fuente = -1;
  ventana_ = nullptr;
  dispositivo_ = false;
}

void IDCOpenGL::Activa_Contexto() {
  if (enlace_ && enlace_->Hay_Contexto() && !enlace_->Es_Actual()) enlace_->Activa();
}

bool IDCOpenGL::Pon_Formato_Pixel(DString& error) {
  uint32_t codigo = 0;
  const int r = enlace_->Pon_Formato_Pixel(Bits_Color, codigo);
  if (r == 0) return true;
  error = r == 1 ? "ChoosePixelFormat failed" : "SetPixelFormat failed";
  error.Anade_Texto(" error=");
  error.Anade_Largo_Sin_Signo(codigo);
  return false;
}

namespace {

// Mesa's software renderer bins every frame into some megabytes of 64 KB
// blocks and frees them all when the frame is drawn. Under glibc's starting
// thresholds the freed top of the heap goes back to the system each frame
// and the next frame faults all of it in again (a third of a frame of the
// 3D view on one core). The thresholds are fixed at the values glibc's own
// adjustment ends at, so the blocks stay in the heap between frames.
void Conserva_Monton_Fotogramas() {
#if defined(__GLIBC__)
  static std::once_flag hecho;
  std::call_once(hecho, [] {
    constexpr int kMmap = 32 * 1024 * 1024;
    // Setting either threshold by hand turns off glibc's own adjustment, so both are set. They
    // hold for the whole process, hence the single call.
    mallopt(M_MMAP_THRESHOLD, kMmap);
    mallopt(M_TRIM_THRESHOLD, 2 * kMmap);
  });
#endif
}

}  // namespace

// Each stage stores its number in paso, and the outer catch reports it as "tr=", so an exception
// can be placed. The window size and colour depth are used in the order they become valid. After a
// plain failure return the binding may still hold its device or context; the next SetWindow or the
// destructor releases it.
bool IDCOpenGL::SetWindow(void* ventana, int& bits_color, TColorIG fondo, const TRectIG& rect, int limite_textura,
                          DString& error) {
  Conserva_Monton_Fotogramas();
  Libera_Contexto();
  int paso = 0;
  try {
    paso = 10;
    ventana_ = ventana;
    if (!ventana) {
      error = "Error in wglCreateContext, hWnd=NULL";
      return false;
    }
    paso = 20;
    if (!enlace_ || !enlace_->Obten_Dispositivo(ventana)) {
      error = "Error in wglCreateContext, ghDC=NULL";
      return false;
    }
    dispositivo_ = true;
    paso = 30;
    if (!Pon_Formato_Pixel(error)) return false;
    // bits_color is only an output: the depth requested comes from Bits_Color, which must be set
    // before the call.
    bits_color = Bits_Color;
    paso = 40;
    uint32_t codigo = 0;
    bool creado = false;
    try {
      creado = enlace_->Crea_Contexto(codigo);
    } catch (...) {
      enlace_->Libera();
      error = "Error: Exception in wglCreateContext.";
      return false;
    }
    if (!creado) {
      if (codigo == 1114) {
        error = "Error in wglCreateContext: ERROR_DLL_INIT_FAILED ";
        error.Anade_Texto("Probably the drivers of the graphic card are not correctly installed.");
        if (Bits_Color == 32) error.Anade_Texto("You can also try changing the color bits, from 32 to 16. ");
      } else {
        error = "Error in wglCreateContext, err= ";
        error.Anade_Largo_Sin_Signo(codigo);
      }
      error.Anade_Texto(" bits= ");
      error.Anade_Entero(Bits_Color);
      return false;
    }
    paso = 50;
    // A context that cannot be made current is of no use: reported as the
    // failure of this step.
    if (!enlace_->Activa()) throw 50;
    paso = 60;
    Asigna_Color_Fondo(fondo);
    // OpenGL clamps this to 1, the farthest depth.
    glClearDepth(5.0);
    paso = 70;
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    Limite_Textura = limite_textura;
    // Must come before glViewport, since Ancho and Alto read right and bottom from this rectangle,
    // which is taken to start at 0, 0.
    Rect_Ventana = rect;
    paso = 80;
    glViewport(0, 0, Ancho(), Alto());
    // A zero height would divide by zero in the aspect ratio below.
    if (Alto() <= 0) {
      error = "Error in IDCOpenGL::SetWindow, minimized window!";
      return false;
    }
    paso = 90;
    const float aspecto = float(Ancho()) / float(Alto());
    if (Perspectiva) {
      // gluPerspective multiplies the current matrix, so this relies on the projection selected
      // above still being the identity of a new context.
      gluPerspective(Campo_Vision, aspecto, Plano_Cercano, Plano_Lejano);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
    } else {
      glMatrixMode(GL_MODELVIEW);
    }
    paso = 100;
    Crea_Fuente();
    return true;
  } catch (...) {
    if (enlace_) enlace_->Libera();
    error = "Error: Exception in IDCOpenGL::SetWindow ";
    if (paso == 50) error.Anade_Texto(" wglMakeCurrent ");
    error.Anade_Texto("tr=");
    error.Anade_Entero(paso);
    return false;
  }
}

// Updates the size and viewport but not the projection, so the matrices must be assigned again for
// the new aspect ratio to count.
void IDCOpenGL::Redimensiona(int ancho, int alto) {
  Activa_Contexto();
  Rect_Ventana.right = ancho;
  Rect_Ventana.bottom = alto;
  if (enlace_) enlace_->Redimensiona(ancho, alto);
  glViewport(0, 0, ancho, alto);
}

// ---------------------------------------------------------------------------
void IDCOpenGL::Asigna_Color_Fondo(TColorIG c) {
  glClearColor(c.GetR() / 256.0f, c.GetG() / 256.0f, c.GetB() / 256.0f, 0);
}

void IDCOpenGL::Borra_Pantalla() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Pushes filled polygons slightly back in depth, so lines drawn on the same surface win the
  // depth test instead of flickering through it.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 1);
}

// In perspective, gluPerspective multiplies on the right, so the given projection acts after it
// and the model-view stays separate. Otherwise the product of both goes into the projection and
// the model-view is the identity. Both paths end in GL_MODELVIEW.
void IDCOpenGL::Asigna_Matrices(const TMatriz4& modelo_vista, const TMatriz4& proyeccion) {
  double gl[16];
  if (Perspectiva) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    proyeccion.A_OpenGL(gl);
    glLoadMatrixd(gl);
    gluPerspective(Campo_Vision, float(Ancho()) / float(Alto() > 0 ? Alto() : 1), Plano_Cercano, Plano_Lejano);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    modelo_vista.A_OpenGL(gl);
    glLoadMatrixd(gl);
  } else {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    TMatriz4::Producto(proyeccion, modelo_vista).A_OpenGL(gl);
    glLoadMatrixd(gl);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
}

bool IDCOpenGL::Intercambia_Buffers() { return enlace_ && enlace_->Presenta(); }

void IDCOpenGL::Lee_Pixels(TDibIG& imagen) {
  if (!imagen.Crea(Ancho(), Alto(), 24) || !imagen.Bits()) return;
  // Rows are padded to 4 bytes as in a 24-bit DIB: 101 pixels take 303 bytes and occupy 304.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, Ancho(), Alto(), GL_BGR_EXT, GL_UNSIGNED_BYTE, imagen.Bits());
}

// ---------------------------------------------------------------------------
void IDCOpenGL::Guarda_Matrices() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void IDCOpenGL::Restaura_Matrices() {
  // The first pop assumes that GL_MODELVIEW is selected, as Guarda_Matrices left it. Drawing code
  // that switches the mode must switch back before this call.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void IDCOpenGL::Inicia_2D() {
  Guarda_Matrices();
  // This multiplies the model-view matrix, the mode Guarda_Matrices leaves selected; with an
  // identity projection the result is the same.
  gluOrtho2D(0, Ancho(), 0, Alto());
}

// Depth is compared with what has been drawn so far, so occluders must be drawn first. Reading a
// pixel back makes OpenGL finish its pending work, so calling this for many points is slow.
void IDCOpenGL::Proyecta(const vector3D& p, vector3D& salida, bool& visible, bool modo_ventana) {
  try {
    GLdouble mv[16], pr[16];
    GLint vista[4] = {-1, -1, 2, 2};
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    if (modo_ventana) glGetIntegerv(GL_VIEWPORT, vista);
    GLdouble x = 0, y = 0, z = 0;
    gluProject(p.x, p.y, p.z, mv, pr, vista, &x, &y, &z);
    if (modo_ventana)
      salida = vector3D(x, Alto() - y, z);
    else
      salida = vector3D(x, y, Perspectiva ? z : z - 0.5);
    // Under a framebuffer object there is no back buffer to select: the depth
    // of the bound framebuffer is read.
    if (enlace_ && enlace_->Tiene_Buffer_Trasero()) glReadBuffer(GL_BACK);
    // Starts above any real depth, so if the read writes nothing the depth test passes and the
    // checks below decide.
    float profundidad = 33.0f;
    glReadPixels(GLint(x), GLint(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &profundidad);
    visible = z < profundidad;
    if (modo_ventana && (x < 0 || y < 0 || x > Ancho() || y > Alto())) visible = false;
    // In perspective, a depth above 1 means beyond the far plane or behind the eye.
    if (Perspectiva && z > 1) visible = false;
  } catch (...) {
    visible = false;
  }
}

void IDCOpenGL::Proyecta_Pantalla(const vector3D& p, vector2D& salida, bool& visible, bool modo_ventana) {
  vector3D s(0, 0, 0);
  Proyecta(p, s, visible, modo_ventana);
  salida = vector2D(s.x, s.y);
}

bool IDCOpenGL::Desproyecta(const vector3D& v, vector3D& salida, bool modo_ventana) {
  try {
    GLdouble mv[16], pr[16];
    GLint vista[4] = {-1, -1, 2, 2};
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    if (modo_ventana) glGetIntegerv(GL_VIEWPORT, vista);
    GLdouble x = 0, y = 0, z = 0;
    // In window mode this reverses Proyecta: y is flipped back and v.z is a depth, 0 at the near
    // plane and 1 at the far one.
    gluUnProject(v.x, Alto() - v.y, v.z, mv, pr, vista, &x, &y, &z);
    salida = vector3D(x, y, z);
    return true;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------
void IDCOpenGL::Grosor_Linea(double grosor) { glLineWidth(GLfloat(grosor)); }

void IDCOpenGL::Activa_Transparencia(bool si) {
  if (si) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

void IDCOpenGL::Activa_Profundidad(bool si) {
  if (si)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

void IDCOpenGL::Desactiva_Luces() { glDisable(GL_LIGHTING); }

void IDCOpenGL::Reinicia_Textura() {
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_2D);
}

void IDCOpenGL::Activa_Niebla(bool si, const TParamNiebla& n) {
  if (!si) {
    glDisable(GL_FOG);
    return;
  }
  // Linear fog divides by Fin - Inicio, so an empty or reversed range is refused, and the fog
  // state in force stays as it was. The defaults pass: 4.9995 > 1.
  if (!(n.Fin * 0.9999 > n.Inicio)) return;
  const TColorIG c = n.Color;
  // The background takes the fog colour so distant objects fade into it. Switching fog off does
  // not bring the old colour back; Asigna_Color_Fondo must do that.
  glClearColor(c.GetR() / 256.0f, c.GetG() / 256.0f, c.GetB() / 256.0f, 0);
  static const GLint modos[3] = {GL_EXP, GL_EXP2, GL_LINEAR};
  // Density matters only in the two exponential modes, start and end only in the linear one. A
  // mode outside 0 to 2 becomes linear.
  glFogi(GL_FOG_MODE, modos[n.Modo >= 0 && n.Modo < 3 ? n.Modo : 2]);
  const GLfloat color[4] = {c.GetR() / 256.0f, c.GetG() / 256.0f, c.GetB() / 256.0f, 1.0f};
  glFogfv(GL_FOG_COLOR, color);
  glFogf(GL_FOG_DENSITY, GLfloat(n.Densidad));
  glHint(GL_FOG_HINT, GL_DONT_CARE);
  glFogf(GL_FOG_START, GLfloat(n.Inicio));
  glFogf(GL_FOG_END, GLfloat(n.Fin));
  glEnable(GL_FOG);
}

void IDCOpenGL::Color_Luz(TColorIG& color, const vector3D& normal, bool dos_caras) const {
  Luz_Normal(Luz, color, normal, dos_caras);
}

void IDCOpenGL::Asigna_Color(TColorIG c) {
  // Alpha has an effect only while Activa_Transparencia is on; then a colour whose top byte is 0
  // draws nothing visible.
  glColor4f(c.GetR() / 256.0f, c.GetG() / 256.0f, c.GetB() / 256.0f, (c.valor >> 24) / 256.0f);
}

// ---------------------------------------------------------------------------
void IDCOpenGL::Inicia_Lista(TListaIG& lista, bool ejecuta) {
  // Recording again reuses the same number and replaces the contents. Lists cannot be nested, so
  // Acaba_Lista must come before another recording starts.
  lista.Crea();
  glNewList(GLuint(lista.Numero), ejecuta ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
}

void IDCOpenGL::Acaba_Lista(TListaIG&) { glEndList(); }

void IDCOpenGL::Pinta_Lista(TListaIG& lista) { glCallList(GLuint(lista.Numero)); }

// ---------------------------------------------------------------------------
void IDCOpenGL::Crea_Fuente() {
  if (Base_Fuente != -1) Borra_Fuente();
  // The numbers are consecutive, so the glyph of byte b is list Base_Fuente + b: 'A', byte 65, is
  // the base plus 65.
  Base_Fuente = int32_t(glGenLists(Num_Glifos));
  bool ok = enlace_ != nullptr && Base_Fuente != 0;
  // Glyph rows are packed without padding; the default of 4 is restored after the loop because
  // other uploads may rely on it.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 0; ok && i < Num_Glifos; ++i) {
    TGlifoGL g;
    if (!enlace_->Glifo(i, g)) {
      ok = false;
      break;
    }
    glNewList(GLuint(Base_Fuente + i), GL_COMPILE);
    // With no bitmap, as for a space, OpenGL still moves the raster position by the advance.
    glBitmap(g.ancho, g.alto, g.origen_x, g.origen_y, g.avance, 0, g.bits.empty() ? nullptr : g.bits.data());
    glEndList();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // After a failure Base_Fuente is not -1, so Pinta_Texto_3D does not retry for every text; glyphs
  // without a list simply draw nothing.
  if (!ok && !fuente_fallida_anotada.exchange(true)) {
    std::string linea = "Error in wglUseFontBitmaps, err=" + std::to_string(glGetError());
    Anota_Registro(linea.c_str());
  }
}

void IDCOpenGL::Pinta_Texto_3D(const vector3D& punto, const char* texto) {
  if (Pantalla_Completa || !texto || !*texto) return;
  try {
    vector3D n(0, 0, 0);
    bool visible = false;
    Proyecta(punto, n, visible, false);
    // OpenGL drops bitmaps whose raster position is clipped, so text starting outside the view is
    // skipped. The visible flag is not consulted here.
    if (std::abs(n.x) >= 1 || std::abs(n.y) >= 1 || std::abs(n.z) >= 1) return;
    if (Base_Fuente == -1) Crea_Fuente();
    const std::string bytes = plat::UTF8_To_Win1252(texto);
    // The raster position captures the current colour, so the colour must be set before this call.
    glRasterPos3d(punto.x, punto.y, punto.z);
    // Saves the list base, so other glCallLists users are unaffected by the glyph base.
    glPushAttrib(GL_LIST_BIT);
    glListBase(GLuint(Base_Fuente));
    glCallLists(GLsizei(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
    glFlush();
    glPopAttrib();
  } catch (...) {
    if (excepciones_texto.fetch_add(1) < 3) Envia_Aviso(20001, "catch(...) en IDCOpenGL::Pinta_Texto_3D ", 1);
  }
}
