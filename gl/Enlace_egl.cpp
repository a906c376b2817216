/*
 * Gives OpenGL a context with no window system behind it. The steps build on each other: the
 * shared display is stored first, the pixel format step binds the OpenGL API and checks that a
 * context can do without a configuration, then the context is created, and making it current
 * builds a framebuffer object of the window's size. The framebuffer functions sit in one table
 * used by all instances and loaded at activation. Releasing drops the context and its framebuffer
 * but leaves the display initialised for others.
 */
#include "Enlace_egl.h"

#include <cstddef>
#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// The framebuffer-object entry points (OpenGL 3.0), fetched once.
struct TFuncionesFbo {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;

  bool Carga() {
    if (GenFramebuffers) return true;
    auto f = [](const char* n) { return eglGetProcAddress(n); };
    GenFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(f("glGenFramebuffers"));
    BindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(f("glBindFramebuffer"));
    DeleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(f("glDeleteFramebuffers"));
    GenRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(f("glGenRenderbuffers"));
    BindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(f("glBindRenderbuffer"));
    DeleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(f("glDeleteRenderbuffers"));
    RenderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(f("glRenderbufferStorage"));
    FramebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(f("glFramebufferRenderbuffer"));
    CheckFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(f("glCheckFramebufferStatus"));
    return GenFramebuffers && BindFramebuffer && DeleteFramebuffers && GenRenderbuffers && BindRenderbuffer &&
           DeleteRenderbuffers && RenderbufferStorage && FramebufferRenderbuffer && CheckFramebufferStatus;
  }
};

TFuncionesFbo fbo;

// The surfaceless display, initialised once for the process: EGL displays of
// a platform are shared, so ending it would end every context on it.
EGLDisplay Pantalla() {
  // The lambda runs on the first call only and its result is kept, so a failed start is not
  // retried later in the process.
  static EGLDisplay p = [] {
    auto obten = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!obten) return EGL_NO_DISPLAY;
    EGLDisplay d = obten(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint ma = 0, mi = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &ma, &mi)) return EGL_NO_DISPLAY;
    return d;
  }();
  return p;
}

}  // namespace

TEnlaceEGL::TEnlaceEGL() = default;

TEnlaceEGL::~TEnlaceEGL() { Libera(); }

// Creates a real context and destroys it at once. It is never made current, so the caller's
// current context stays in place, though the thread's bound API becomes OpenGL.
bool TEnlaceEGL::Disponible() {
  EGLDisplay d = Pantalla();
  if (d == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) return false;
  EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
  if (c == EGL_NO_CONTEXT) return false;
  eglDestroyContext(d, c);
  return true;
}

// The pointer is kept, not the size: Activa reads it later, so the TVentanaEGL must live until
// Libera. The cast cannot check that ventana really points to one.
bool TEnlaceEGL::Obten_Dispositivo(void* ventana) {
  ventana_ = static_cast<TVentanaEGL*>(ventana);
  pantalla_ = Pantalla();
  return ventana_ && pantalla_ != EGL_NO_DISPLAY;
}

int TEnlaceEGL::Pon_Formato_Pixel(int& bits_color, uint32_t& codigo) {
  bits_color = 32;
  codigo = 0;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    codigo = uint32_t(eglGetError());
    return 1;
  }
  // The surfaceless platform offers no configurations: the context is made
  // without one and draws into its own framebuffer object.
  const char* ext = eglQueryString(pantalla_, EGL_EXTENSIONS);
  // If the extension is merely absent, no EGL call has failed and codigo receives EGL_SUCCESS
  // (0x3000), which is not zero. The return value tells success from failure, not codigo.
  if (!ext || !std::strstr(ext, "EGL_KHR_no_config_context")) {
    codigo = uint32_t(eglGetError());
    return 1;
  }
  config_ = EGL_NO_CONFIG_KHR;
  return 0;
}

// eglCreateContext makes a context of the API bound on the calling thread, so Pon_Formato_Pixel
// has to run before it on the same thread.
bool TEnlaceEGL::Crea_Contexto(uint32_t& codigo) {
  contexto_ = eglCreateContext(pantalla_, config_, EGL_NO_CONTEXT, nullptr);
  if (contexto_ == EGL_NO_CONTEXT) {
    contexto_ = nullptr;
    codigo = uint32_t(eglGetError());
    return false;
  }
  return true;
}

bool TEnlaceEGL::Activa() {
  if (!contexto_ || !eglMakeCurrent(pantalla_, EGL_NO_SURFACE, EGL_NO_SURFACE, contexto_)) return false;
  if (!fbo.Carga()) return false;
  // The framebuffer is built once, on the first activation with a positive size; later calls just
  // bind it again. With a zero size the call still succeeds and Redimensiona can build it
  // afterwards.
  if (fbo_ == 0 && ventana_ && ventana_->ancho > 0 && ventana_->alto > 0)
    return Crea_Framebuffer(ventana_->ancho, ventana_->alto);
  if (fbo_) fbo.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

bool TEnlaceEGL::Es_Actual() const { return contexto_ && eglGetCurrentContext() == contexto_; }

bool TEnlaceEGL::Crea_Framebuffer(int ancho, int alto) {
  fbo.GenFramebuffers(1, &fbo_);
  fbo.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  fbo.GenRenderbuffers(1, &color_);
  fbo.BindRenderbuffer(GL_RENDERBUFFER, color_);
  fbo.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, ancho, alto);
  fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  fbo.GenRenderbuffers(1, &profundidad_);
  fbo.BindRenderbuffer(GL_RENDERBUFFER, profundidad_);
  fbo.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, ancho, alto);
  fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, profundidad_);
  ancho_fbo_ = ancho;
  alto_fbo_ = alto;
  // The draw and read buffer choices belong to the bound framebuffer object, so each new one needs
  // them set while it is bound.
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return fbo.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void TEnlaceEGL::Libera_Framebuffer() {
  if (!fbo_) return;
  fbo.BindFramebuffer(GL_FRAMEBUFFER, 0);
  fbo.DeleteFramebuffers(1, &fbo_);
  fbo.DeleteRenderbuffers(1, &color_);
  fbo.DeleteRenderbuffers(1, &profundidad_);
  fbo_ = color_ = profundidad_ = 0;
}

// A changed size loses the drawn picture, because the framebuffer is deleted and built anew. The
// context must be current, as the names belong to it.
void TEnlaceEGL::Redimensiona(int ancho, int alto) {
  if (!Es_Actual() || (ancho == ancho_fbo_ && alto == alto_fbo_)) return;
  Libera_Framebuffer();
  if (ancho > 0 && alto > 0) Crea_Framebuffer(ancho, alto);
}

void TEnlaceEGL::Libera() {
  if (contexto_) {
    // The GL names can only be deleted with their own context current. It is then unbound before
    // being destroyed, since EGL puts off destroying a context that is still current.
    if (eglMakeCurrent(pantalla_, EGL_NO_SURFACE, EGL_NO_SURFACE, contexto_)) Libera_Framebuffer();
    eglMakeCurrent(pantalla_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(pantalla_, contexto_);
  }
  contexto_ = nullptr;
  fbo_ = color_ = profundidad_ = 0;
  ventana_ = nullptr;
}

bool TEnlaceEGL::Presenta() {
  if (!Es_Actual()) return false;
  // There are no buffers to swap; waiting for the drawing to end is all that presenting means
  // here.
  glFinish();
  return true;
}

bool TEnlaceEGL::Glifo(int codigo, TGlifoGL& g) {
  // A box 6 x 9 inside an 8 x 13 cell for every visible character.
  g.ancho = 8;
  g.alto = 13;
  g.origen_x = 0;
  g.origen_y = 2;
  g.avance = 8;
  g.bits.assign(13, 0);
  // Control codes, space, delete and the no-break space stay blank but still advance the pen 8
  // pixels.
  if (codigo <= 32 || codigo == 127 || codigo == 160) return true;
  // 0xFC sets the six leftmost pixels and 0x84 only the first and sixth, so rows 2 and 10 close
  // the box. With origen_y at 2 its bottom edge rests on the baseline.
  for (int y = 2; y <= 10; ++y) g.bits[size_t(y)] = (y == 2 || y == 10) ? 0xFC : 0x84;
  return true;
}
