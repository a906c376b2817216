/*
 * Turns pictures into OpenGL textures and draws polygons with them. Crea_Textura gets a name,
 * chooses a direct or a scaled upload, records origin, scale and uploaded size in the texture, and
 * hands the pixels to CreateOpenGL. Coord_Textura later reads those same fields to turn picture
 * points into texture coordinates, so a texture must be created before it can be drawn with. Names
 * enter Gestor_Texturas when generated and leave it when released. A size limit learned from one
 * upload is shared by the later ones.
 */
#include "Texturas_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "Config_gps.h"
#include "Dib_ig.h"
#include "Idc_opengl.h"
#include "Idc_vector.h"
#include "Objetos_idc.h"
#include "Registra.h"

TGestorTexuras Gestor_Texturas;
int32_t Limite_Textura_Aprendido = -1;

namespace {

// The pointer is loaded once, so the null test and the call see the same log; with no log the text
// is dropped.
void Anota_Textura(const std::string& texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto.c_str());
}

// Failures counted across threads so that a repeated one cannot flood the log: both counters let
// the first nine messages through.
std::atomic<int> errores_textura{0};
std::atomic<int> errores_tira{0};

// Rounds toward zero: 2.9 gives 2 and -0.5 gives 0, so a point less than one pixel before the
// origin still counts as pixel 0.
int Trunca(double v) { return static_cast<int>(v); }

// Both sides at least 16 and each the limit halved a whole number of times.
bool Rect_Potencia_Dos(int ancho, int alto, int limite) {
  // With a limit of 1024 this accepts 1024, 512 and so on down to 16. The halving drops fractions:
  // a limit of 1000 accepts 1000, 500, 250, 125, 62 and 31, but not 512.
  auto es = [limite](int lado) {
    if (lado < 16) return false;
    for (int l = limite; l >= 1; l /= 2)
      if (l == lado) return true;
    return false;
  };
  return es(ancho) && es(alto);
}

}  // namespace

// ---------------------------------------------------------------------------
TTexturaIG::~TTexturaIG() { Libera(); }

void TTexturaIG::Genera_Nombre() {
  // A texture that already has a name keeps it, so creating it again replaces or updates the
  // pixels under the same name.
  if (Numero != 0) return;
  GLuint n = 0;
  glGenTextures(1, &n);
  // The name OpenGL gave is the texture's number: a context shared with the
  // toolkit may already use the manager's smallest free number.
  Numero = n;
  Gestor_Texturas.Registra(this, int32_t(n));
}

// Tamanyo becomes -1, which makes Es_Valida false, and Numero 0 makes a second call, such as the
// destructor's, skip OpenGL and the manager.
void TTexturaIG::Libera() {
  if (Numero != 0) {
    const GLuint n = Numero;
    glDeleteTextures(1, &n);
    Gestor_Texturas.Quita(int32_t(n));
  }
  Tamanyo = -1;
  Numero = 0;
  Tamanyo_Cargado = -1;
  Tipo = 0;
}

// The picture passed in may be changed: its depth converted and its rows reordered. Tamanyo and
// Clamp must be set before the call, because they decide between update and full upload and the
// wrapping.
uint32_t TTexturaIG::CreateOpenGL(TDibIG& imagen, int bits, int mipmaps) {
  try {
    if (mipmaps < 0) mipmaps = (!config || config->Usar_Texturas_Mipmap.Valor()) ? 1 : 0;
    const bool con_24 = config && config->Usar_Texturas_24.Valor();
    // Taken before the conversion, since the error branch below asks what depth the caller's
    // picture had.
    const int bits_imagen = imagen.Bits_Por_Pixel();
    if ((mipmaps || con_24) && bits_imagen == 16) imagen.Convierte_16_a_24();
    // A negative height marks a DIB stored top row first. OpenGL reads the first row as t = 0, and
    // Coord_Textura by default flips y on the footing that the bottom row comes first.
    if (imagen.Alto_Con_Signo() < 0) imagen.Pon_Orden_Filas(true);
    GLint interno = 3;
    GLenum formato = GL_BGR_EXT, tipo = GL_UNSIGNED_BYTE;
    Bits = 24;
    const int p = imagen.Bits_Por_Pixel();
    if (bits == 32) {
      // The source layout is the picture's own: a 24-bit picture read as
      // BGRA would be read a third beyond its end.
      interno = 4;
      formato = p == 32 ? GL_BGRA_EXT : GL_BGR_EXT;
      Bits = 32;
    }
    // Comes after the 32-bit case and overrides it: 16-bit pixels are read as packed 5-5-5 words
    // whatever depth was asked for.
    if (p == 16) {
      interno = GL_RGB5_A1;
      formato = GL_BGRA_EXT;
      tipo = GL_UNSIGNED_SHORT_1_5_5_5_REV;
      Bits = 16;
    } else if (p == 32 && bits != 32) {
      // A 32-bit picture asked for at 24 bits: its own layout, no alpha kept.
      formato = GL_BGRA_EXT;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Numero);
    // Forgets the loaded size, so a later upload without mipmaps builds the texture anew instead
    // of updating level 0 beneath old smaller levels.
    if (mipmaps) Tamanyo_Cargado = -1;
    const int w = imagen.Ancho(), h = imagen.Alto();
    // Rows of a DIB are padded to four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // This value stands for "not uploaded yet". It leads to the full upload both when no update is
    // tried and when OpenGL refuses the update with the same code.
    GLenum err = GL_INVALID_OPERATION;
    if (Tamanyo_Cargado == Tamanyo && !mipmaps) {
      // Drops an error left by earlier calls, which would otherwise be taken for this upload's.
      glGetError();
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, formato, tipo, imagen.Bits());
      err = glGetError();
    }
    if (err == GL_INVALID_OPERATION) {
      glGetError();
      const GLint envolver = Clamp ? GL_CLAMP : GL_REPEAT;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, envolver);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, envolver);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // OpenGL's default minifying filter expects mipmaps; without GL_LINEAR a texture holding
      // only level 0 would be incomplete and not be applied.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR);
      // Texels are multiplied by the current colour, which is why Pinta_Poligono_Textura sets
      // white first.
      glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      if (mipmaps) {
        const GLint r = gluBuild2DMipmaps(GL_TEXTURE_2D, interno, w, h, formato, tipo, imagen.Bits());
        err = glGetError();
        // GLU can fail through its return value alone, with no OpenGL error set; this gives the
        // failure a code that Crea_Textura knows.
        if (err == 0 && r != 0) err = GL_INVALID_VALUE;
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, interno, w, h, 0, formato, tipo, imagen.Bits());
        err = glGetError();
        Tamanyo_Cargado = Tamanyo;
      }
    }
    glDisable(GL_TEXTURE_2D);
    Mipmaps = mipmaps != 0;
    if (err != 0) {
      if (errores_textura.fetch_add(1) + 1 < 10) Anota_Textura("Error creting texture: " + std::to_string(err));
      if (config && !con_24 && bits_imagen == 16) {
        // Helps only later uploads: con_24 was read at the start, so this call still returns its
        // error.
        config->Usar_Texturas_24.Set_Valor(true);
        Anota_Textura("Switched to Config.Usar_Texturas_24=true");
      }
    }
    return err;
  } catch (...) {
    Anota_Textura("Undefined error creting texture: (TTexturaIG::CreateOpenGL) ");
    // Not one of the codes that the direct path of Crea_Textura accepts, so an exception there
    // counts as a failure.
    return 1234;
  }
}

// For a 1000x500 picture scaled into a 512 square, Escala is 0.512. The point (500, 250) gives a =
// 500 and b = 500 - 250 = 250, hence s = 0.5 and t = 0.25, because the picture fills only the
// lower half. A texture without a size returns false and leaves s and t untouched; a point outside
// 0..1 has them written even when the answer is false.
bool TTexturaIG::Coord_Textura(const vector2D& punto, double& s, double& t) const {
  if (Tamanyo <= 0 || Ancho_Subido <= 0 || Alto_Subido <= 0) return false;
  const int a = Trunca(punto.x - Origen_X);
  int b = Trunca(punto.y - Origen_Y);
  if (Filas_Abajo_Arriba) b = Alto - b;
  s = a * Escala / Ancho_Subido;
  t = b * Escala / Alto_Subido;
  if (!Clamp) return true;
  return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

int64_t TTexturaIG::Memoria() const {
  // Widened before multiplying, so that large pictures do not overflow 32 bits.
  const int64_t m = int64_t(Ancho) * Alto * Bits / 8;
  // Mipmap levels add 1/4 + 1/16 + ..., about a third: 256x256 at 24 bits is 196608 bytes, or
  // 262143 with mipmaps.
  return Mipmaps ? int64_t(double(m) * 1.33333) : m;
}

bool TTexturaIG::Residente() const {
  if (Numero == 0) return false;
  const GLuint n = Numero;
  GLboolean r = GL_FALSE;
  return glAreTexturesResident(1, &n, &r) && r;
}

// ---------------------------------------------------------------------------
int TGestorTexuras::Busca(int32_t numero) const {
  for (size_t i = 0; i < entradas_.size(); ++i)
    if (entradas_[i].Numero == numero) return int(i);
  return -1;
}

int32_t TGestorTexuras::Numero_Libre() const {
  for (int32_t n = 1;; ++n)
    if (Busca(n) < 0) return n;
}

void TGestorTexuras::Registra(TTexturaIG* textura, int32_t numero) {
  // A number already listed keeps its first texture. The list only points at textures; it does not
  // own them.
  if (Busca(numero) >= 0) return;
  entradas_.push_back({textura, numero});
}

void TGestorTexuras::Quita(int32_t numero) {
  const int i = Busca(numero);
  if (i >= 0) entradas_.erase(entradas_.begin() + i);
}

void TGestorTexuras::Libera_Todas() {
  // Runs from the end because Libera calls Quita, which erases the entry; going forward would skip
  // the one that slides into its place. The size is tested again since the list shrinks during the
  // loop.
  for (int i = int(entradas_.size()) - 1; i >= 0; --i)
    if (i < int(entradas_.size()) && entradas_[size_t(i)].Textura) entradas_[size_t(i)].Textura->Libera();
  entradas_.clear();
}

// ---------------------------------------------------------------------------
// IDCOpenGL: textures and textured drawing.

int IDCOpenGL::Tamanyo_Max_Textura() {
  if (Limite_Textura > 0 && Limite_Textura_Aprendido > 0) return std::min(Limite_Textura, Limite_Textura_Aprendido);
  if (Limite_Textura >= 1) return Limite_Textura;
  if (Limite_Textura_Aprendido >= 1) return Limite_Textura_Aprendido;
  // Stays at 512 if the query writes nothing.
  GLint m = 512;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m);
  return m;
}

// Returns false with the reason in error. A null region means the whole picture, and negative bits
// mean the depth of this view.
bool IDCOpenGL::Crea_Textura(TDibIG& imagen, const TRectIG* region, TTexturaIG& tex, int bits, DString& error,
                             int mipmaps) {
  if (Bits_Color < 16) {
    error = "Error: Textures need 16 color bits or more!";
    return false;
  }
  if (bits < 0) bits = Bits_Color;
  // The last step reached, written after "tr=" when something throws. The thrown numbers are not
  // used: a failed Copia_Rect logs tr=10 because paso is 10 there.
  int paso = 0;
  try {
    paso = 1;
    // Must precede Genera_Nombre, since OpenGL makes names in the current context.
    Activa_Contexto();
    paso = 3;
    tex.Genera_Nombre();
    paso = 4;
    tex.Tipo = 2;
    TRectIG usado(0, 0, imagen.Ancho(), imagen.Alto());
    if (region) {
      // Clips the region to the picture: (50, 50, 200, 200) on a 100x100 picture becomes (50, 50,
      // 100, 100).
      const TRectIG r(std::max(usado.left, region->left), std::max(usado.top, region->top),
                      std::min(usado.right, region->right), std::min(usado.bottom, region->bottom));
      if (r.right <= r.left || r.bottom <= r.top) {
        error = "TextureError: No rect intersection";
        return false;
      }
      usado = r;
    }
    paso = 7;
    const int w = usado.right - usado.left, h = usado.bottom - usado.top;
    tex.Ancho = w;
    tex.Alto = h;
    tex.Alto_Imagen = imagen.Alto();
    const int lado_max = std::max(w, h);
    paso = 8;
    // A configured limit comes first, then the learned one. With neither, the maximum OpenGL
    // reports is taken on trial and may be halved below.
    int limite = Limite_Textura;
    bool aprendiendo = false;
    if (limite < 1) limite = Limite_Textura_Aprendido;
    if (limite < 1) {
      GLint m = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m);
      limite = m;
      aprendiendo = true;
    }
    paso = 9;
    if (Rect_Potencia_Dos(w, h, limite)) {
      tex.Tamanyo = w;
      tex.Escala = 1.0;
      tex.Origen_X = usado.left;
      tex.Origen_Y = usado.top;
      tex.Ancho_Subido = w;
      tex.Alto_Subido = h;
      paso = 10;
      uint32_t err = 0;
      // Only a true part is copied; otherwise the caller's own picture goes to CreateOpenGL, which
      // may convert it in place.
      if (region && (w != imagen.Ancho() || h != imagen.Alto())) {
        TDibIG parte;
        if (!imagen.Copia_Rect(parte, usado)) throw 10;
        err = tex.CreateOpenGL(parte, bits, mipmaps);
      } else {
        err = tex.CreateOpenGL(imagen, bits, mipmaps);
      }
      // Callers draw untextured faces rather than stop on a size OpenGL refuses.
      if (err == 0 || err == GL_INVALID_VALUE || err == GL_STACK_OVERFLOW) return true;
      error = "Texture error ";
      error.Anade_Largo_Sin_Signo(err);
      return false;
    }
    paso = 11;
    for (;;) {
      // Doubles until the square holds the longer side or the limit stops it: with a limit of
      // 1024, a side of 300 gives 512 and a side of 3000 gives 1024.
      int s = 1;
      while (s < lado_max && 2 * s <= limite) s *= 2;
      tex.Tamanyo = s;
      TImagenIG cuadro;
      if (!cuadro.Crea(s, s)) throw 12;
      IDCdir dc(s, s);
      TCanvasIG lienzo(cuadro.Get_HDC());
      dc.Set_Canvas(&lienzo);
      dc.Set_Brocha(TColorIG::Gris_Oscuro());
      dc.Set_Pluma(TColorIG::Gris_Oscuro(), 1);
      dc.Pinta_Rectangulo(TRectIG(0, 0, s + 1, s + 1));
      // The shrink factor; a picture that fits is not enlarged. In a 512 square, 300x200 keeps f =
      // 1 and lands at (0, 312, 300, 512), while 1000x500 gets f = 1.953 and lands at (0, 256,
      // 512, 512).
      double f = 1.0;
      if (s < lado_max) f = std::max(double(w) / s, double(h) / s);
      const TRectIG destino(0, Trunca(s - h / f), Trunca(w / f), s);
      dc.Set_Modo_Stretch(HALFTONE);
      dc.Pinta_Dib(destino, usado, imagen);
      // Outlines the picture with the dark grey pen, so its outermost pixels match the surround.
      // The far edges are exclusive, hence the -1, and the fifth point closes the line.
      if (tex.Clamp) {
        const TPointIG borde[5] = {{destino.left, destino.top},
                                   {destino.right - 1, destino.top},
                                   {destino.right - 1, destino.bottom - 1},
                                   {destino.left, destino.bottom - 1},
                                   {destino.left, destino.top}};
        dc.Pinta_Polilinea(borde, 5);
      }
      // lienzo is destroyed before dc, so dc must let go of it first.
      dc.Set_Canvas(nullptr);
      paso = 17;
      tex.Escala = 1.0 / f;
      tex.Origen_X = usado.left;
      tex.Origen_Y = usado.top;
      tex.Ancho_Subido = s;
      tex.Alto_Subido = s;
      paso = 18;
      TDibIG dib(cuadro.bitmap, false, true);
      dib.Convierte_Bits_Pixel(bits == 32 ? 32 : bits == 16 ? 16 : 24);
      paso = 19;
      const uint32_t err = tex.CreateOpenGL(dib, bits, mipmaps);
      paso = 20;
      // While on trial, a refused size halves the limit and the square is drawn again. From 2048
      // it goes to 1024 and 512 and stops there, as 256 is below 500.
      if (aprendiendo && err == GL_INVALID_VALUE && limite / 2 >= 500) {
        limite /= 2;
        continue;
      }
      break;
    }
    if (aprendiendo) Limite_Textura_Aprendido = limite;
    return true;
  } catch (...) {
    error = "Undefined Error creating the texture";
    error.Anade_Texto(" tr=");
    error.Anade_Entero(paso);
    Anota_Textura(error.Texto());
    return false;
  }
}

// Must be paired with Desactiva_Textura. A blended texture is drawn without depth and in opaque
// white, so its own colour and alpha show; the partner call turns depth on again whatever it was
// before.
void IDCOpenGL::Activa_Textura(TTexturaIG& t) {
  if (t.Tipo == 2) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t.Numero);
    if (t.Mezcla) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      Activa_Profundidad(false);
      glColor4ub(255, 255, 255, 255);
    }
  } else {
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, t.Numero);
  }
}

void IDCOpenGL::Desactiva_Textura(TTexturaIG& t) {
  if (t.Tipo == 2) {
    glDisable(GL_TEXTURE_2D);
    if (t.Mezcla) {
      glDisable(GL_BLEND);
      Activa_Profundidad(true);
    }
  } else {
    glDisable(GL_TEXTURE_1D);
  }
}

void IDCOpenGL::Pinta_Poligono_Textura(const vector3D* v, const vector2D* puntos, int n, TTexturaIG& t) {
  std::vector<vector2D> st(size_t(std::max(n, 0)), vector2D(0, 0));
  bool con_textura = Bits_Color >= 16;
  // One point without valid coordinates drops the texture for the whole polygon, which is then
  // drawn in the colour already set.
  for (int i = 0; con_textura && i < n; ++i)
    if (!t.Coord_Textura(puntos[i], st[size_t(i)].x, st[size_t(i)].y)) con_textura = false;
  if (con_textura) {
    Asigna_Color(TColorIG::Blanco());
    Activa_Textura(t);
  }
  glBegin(GL_POLYGON);
  for (int i = 0; i < n; ++i) {
    if (con_textura) glTexCoord2f(GLfloat(st[size_t(i)].x), GLfloat(st[size_t(i)].y));
    glVertex3f(GLfloat(v[i].x), GLfloat(v[i].y), GLfloat(v[i].z));
  }
  glEnd();
  if (con_textura) Desactiva_Textura(t);
}

// Draws at most four vertices, textured only in modo 0 and as a line in modo 3. Unlike
// Pinta_Poligono_Textura it ignores the result of Coord_Textura, so points outside the picture
// still get coordinates. Asking for area needs three vertices even if n is smaller.
void IDCOpenGL::Pinta_Cara(int n, const vector3D* v, const vector2D* puntos, TTexturaIG& t, int modo,
                           const TColorIG* colores, bool por_vertice, double* area) {
  const bool con_textura = modo == 0 && t.Es_Valida() && Bits_Color >= 16;
  double st[4][2] = {};
  if (con_textura) {
    for (int i = 0; i < n && i < 4; ++i) t.Coord_Textura(puntos[i], st[i][0], st[i][1]);
    Activa_Textura(t);
  }
  if (colores && !por_vertice) Asigna_Color(colores[0]);
  glBegin(modo == 3 ? GL_LINE_STRIP : n == 3 ? GL_POLYGON : GL_QUADS);
  for (int i = 0; i < n && i < 4; ++i) {
    if (con_textura) glTexCoord2f(GLfloat(st[i][0]), GLfloat(st[i][1]));
    if (colores && por_vertice) Asigna_Color(colores[i]);
    glVertex3f(GLfloat(v[i].x), GLfloat(v[i].y), GLfloat(v[i].z));
  }
  glEnd();
  if (con_textura) Desactiva_Textura(t);
  if (area) {
    area[0] = area[1] = 1.0;
    vector2D p[3];
    bool alguno = false;
    for (int i = 0; i < 3; ++i) {
      bool visible = false;
      Proyecta_Pantalla(v[i], p[i], visible, true);
      alguno = alguno || visible;
    }
    // Twice the area of the projected first triangle, which for a rectangle is its full area:
    // (0,0), (10,0), (10,5) gives 50. It stays 1 when none of the three points is visible.
    if (alguno) area[0] = std::fabs((p[1] - p[0]).Producto_Vectorial(p[2] - p[1]));
  }
}

// Here c already holds texture coordinates, not picture points. The texture is only tested, not
// bound, so the caller must have activated it.
void IDCOpenGL::Pinta_Quad_Colores(const vector3D* const v[4], const vector2D* const c[4], TTexturaIG& t, int modo,
                                   const float (*colores)[3]) {
  const bool con_textura = modo == 0 && t.Es_Valida() && Bits_Color > 15;
  glBegin(modo == 3 ? GL_LINE_STRIP : GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    if (con_textura) glTexCoord2f(GLfloat(c[i]->x), GLfloat(c[i]->y));
    if (colores) glColor3f(colores[i][0], colores[i][1], colores[i][2]);
    glVertex3f(GLfloat(v[i]->x), GLfloat(v[i]->y), GLfloat(v[i]->z));
  }
  glEnd();
}

// As in Pinta_Quad_Colores, c holds texture coordinates and the caller activates the texture.
void IDCOpenGL::Quad_Strip_Textura_Fst(int n, const vector3D* v, const vector2D* c, TTexturaIG* t, int modo,
                                       const float (*colores)[3]) {
  try {
    const bool con_textura = t && modo == 0 && t->Es_Valida() && Bits_Color >= 16;
    const bool lineas = modo == 3;
    glBegin(lineas ? GL_LINE_STRIP : GL_QUAD_STRIP);
    for (int k = 0; k < n; ++k) {
      // The line zig-zags: the two vertices of every odd pair swap.
      const int i = (lineas && (k / 2) % 2 == 1) ? (k % 2 == 0 ? k + 1 : k - 1) : k;
      // Vertices 0 to 5 go out as 0, 1, 3, 2, 4, 5. With an odd n the swap can point one past the
      // end, as k = 2 does for n = 3, and that step is skipped.
      if (i >= n) continue;
      if (con_textura) glTexCoord2f(GLfloat(c[i].x), GLfloat(c[i].y));
      if (colores) glColor3f(colores[i][0], colores[i][1], colores[i][2]);
      glVertex3f(GLfloat(v[i].x), GLfloat(v[i].y), GLfloat(v[i].z));
    }
    glEnd();
  } catch (...) {
    if (errores_tira.fetch_add(1) < 9) Anota_Textura("3D Error catch(...) in IDCOpenGL::Quad_Strip_Textura_Fst");
  }
}
